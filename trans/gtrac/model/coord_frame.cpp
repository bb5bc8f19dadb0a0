#include "trans/gtrac/model/coord_frame.h"

namespace GTraC {

CoordFrame::CoordFrame(int id, int type, const float origin[3], const float axes[9])
    : DbObject(id), type_(type == 0 ? 1 : type)
{
    for (int i = 0; i < 3; ++i) {
        origin_[i] = origin ? origin[i] : 0.0f;
        for (int j = 0; j < 3; ++j)
            axes_[i][j] = axes ? axes[3 * i + j] : (i == j ? 1.0f : 0.0f);
    }
}

CoordFrame::~CoordFrame() = default;

Coord0::Coord0() : CoordFrame(0, 1, nullptr, nullptr)
{
    setIncomplete(false);
}

} // namespace GTraC

namespace {

GTraC::CoordFrame* cframeGlobal()
{
    static GTraC::Coord0 global;
    return &global;
}

} // namespace

GTraC::CoordFrame* CoordFrameStore::newObject(int id)
{
    return new GTraC::CoordFrame(id, 0, nullptr, nullptr);
}

GTraC::CoordFrame* CoordFrameStore::frame(int id) const
{
    if (id == 0) return cframeGlobal();
    return find(id);
}

GTraC::CoordFrame* CoordFrameStore::frameOrCreate(int id)
{
    if (id == 0) return cframeGlobal();
    return findOrCreate(id);
}

CoordFrameStore& coordFrameStore()
{
    // Never destroyed: the objects it holds stay reachable to the end.
    static CoordFrameStore& store = *new CoordFrameStore;
    return store;
}
