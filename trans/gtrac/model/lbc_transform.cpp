// Values of an LBC taken from its entities and out of its coordinate frame.
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/model_util.h"

#include <algorithm>

namespace GTraC {

void Lbc::transformAtElement(const Element& element, float v[3]) const {
  // Tested before anything is written, so in these cases v keeps its unset components.
  if (!frame_ || frame_->id() == 0 || frame_->type() == 1) return;
  const Vector centroid = element.centroid();
  for (int i = 0; i < 3; ++i)
    if (isUnsetReal(v[i])) v[i] = 0.0f;
  const Vector global = frame_->localMatrix(Vector(v[0], v[1], v[2]), centroid);
  for (int i = 0; i < 3; ++i) v[i] = global[i];
}

// The test is for a field, whatever the type. Values must be present for each such variable, since
// valueAt stops the program when the list is missing or k is out of range.
void Lbc::loadEntityValues(int j, int k) {
  for (int i = 0; i < nVar_; ++i) {
    LoadVariable& var = variables_[i];
    if (!var.field()) continue;
    if (var.vector())
      var.setVector(valueAt(i, j, k, 0), valueAt(i, j, k, 1), valueAt(i, j, k, 2));
    else
      var.setReal(valueAt(i, j, k));
  }
}

void Lbc::transformToGlobal() {
  if (!frame_ || frame_->id() == 0) return;
  for (int i = 0; i < nVar_; ++i) {
    LoadVariable& var = variables_[i];
    if (!var.vector()) continue;
    const Vector constant = frame_->toGlobal(var.vector(0), var.vector(1), var.vector(2));
    var.setVector(constant[0], constant[1], constant[2]);
    if (static_cast<size_t>(i) >= values_.size()) continue;
    for (int r = 0; r < 2; ++r) {
      std::vector<float>* c = values_[static_cast<size_t>(i)][static_cast<size_t>(r)].data();
      // A vector needs all three components, so the shortest list limits the loop.
      const size_t n = std::min({c[0].size(), c[1].size(), c[2].size()});
      for (size_t e = 0; e < n; ++e) {
        const Vector g = frame_->toGlobal(c[0][e], c[1][e], c[2][e]);
        for (int l = 0; l < 3; ++l) c[l][e] = g[l];
      }
    }
  }
  // Set last, because the loop still needs the old frame. A second call then returns at the first
  // test instead of turning the values twice.
  frame_ = coordFrameStore().frame(0);
}

}  // namespace GTraC
