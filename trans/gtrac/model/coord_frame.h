// Coordinate frames of the neutral model. Frame id 0 is the global
// Cartesian frame, one object that is never held in the frame store.
#pragma once

#include "trans/gtrac/model/db_object.h"
#include "trans/gtrac/model/model_util.h"

namespace GTraC {

class CoordFrame : public DbObject {
public:
    // Type 0 becomes 1; a null origin gives (0,0,0), null axes the identity.
    CoordFrame(int id, int type, const float origin[3], const float axes[9]);
    ~CoordFrame() override;

    int type() const { return type_; }
    Vector origin() const { return Vector(origin_); }
    // Component j of axis i.
    float axis(int i, int j) const { return axes_[i][j]; }

private:
    int type_;
    float axes_[3][3];
    float origin_[3];
};

// The global Cartesian frame.
class Coord0 : public CoordFrame {
public:
    Coord0();
};

} // namespace GTraC

class CoordFrameStore : public DbObjectStore<GTraC::CoordFrame> {
public:
    CoordFrameStore() : DbObjectStore<GTraC::CoordFrame>(64) {}
    GTraC::CoordFrame* newObject(int id) override;

    // Id 0 gives the global frame; any other id the stored frame or null.
    GTraC::CoordFrame* frame(int id) const;
    // Id 0 gives the global frame; an unknown id an incomplete placeholder.
    GTraC::CoordFrame* frameOrCreate(int id);
};

CoordFrameStore& coordFrameStore();
