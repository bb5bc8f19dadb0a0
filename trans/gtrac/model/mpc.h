// Multi-point constraints of the neutral model.
#pragma once

#include "trans/gtrac/model/db_object.h"

namespace GTraC {

class CoordFrame;

class Mpc : public DbObject {
public:
    explicit Mpc(int id, int type = 0);
    Mpc(const Mpc&) = default;
    Mpc& operator=(const Mpc&) = default;
    ~Mpc() override;

    int type() const { return type_; }
    float constant() const { return constant_; }
    void setConstant(float c) { constant_ = c; }
    CoordFrame* frame() const { return frame_; }
    void setFrame(CoordFrame* f) { frame_ = f; }

    // Creates the MPC in the current group of the database.
    void dbPut();

private:
    float constant_ = 0.0f;
    CoordFrame* frame_ = nullptr;
    int type_;
};

} // namespace GTraC

class MpcStore : public DbObjectStore<GTraC::Mpc> {
public:
    MpcStore() : DbObjectStore<GTraC::Mpc>(64) {}
};

MpcStore& mpcStore();
