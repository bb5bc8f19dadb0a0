/*
 * Writes the property values of the materials that use a field back to the database after that
 * field has changed. The routine lists those materials, fetches the field's name for the messages,
 * then takes one material at a time: read its values, announce it, store the same values. The
 * first nonzero status ends the run and is returned, with no attempt to undo the stores already
 * made.
 */
#include "materials/matfieldupdate.h"

#include <cstddef>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/mp/dbmaterial.h"
#include "utilities/message/message.h"

namespace {

constexpr int kMatFieldAppl = 28000000;
constexpr int kMatMsgFieldMaterials = 28003307;  // materials using the field are stored again
constexpr int kMatMsgFieldMaterial = 28003308;   // one material is stored again
constexpr int kMatMsgFieldFailed = 28003306;     // storing that material failed

// A null material drops the string count to 1, so the null second entry is left out of the
// message.
void matFieldPost(int code, int type, const char* field, const char* material) {
  const char* strings[2] = {field, material};
  (void)MsgToFormC(code, type, kMatFieldAppl, nullptr, nullptr, material ? 2 : 1, strings);
}

}  // namespace

int UpdateMaterialForFieldModify(int fieldId) {
  int count = 0;
  if (int st = DbFCountMaterialsUsingField(fieldId, &count)) return st;
  // A field without users ends here as a success, before a message is posted.
  if (count <= 0) return 0;
  std::vector<int> materials(static_cast<size_t>(count));
  if (int st = DbGetMaterialByFieldId(fieldId, count, materials.data())) return st;

  char fieldName[64] = {};
  int fieldObject = 0;
  if (int st = DbFGetFieldName(fieldId, fieldName, &fieldObject)) return st;
  matFieldPost(kMatMsgFieldMaterials, 1, fieldName, nullptr);

  for (int material : materials) {
    int n = 0;
    if (int st = DbGetMaterialPropValueCount(material, &n)) return st;
    // A material without stored values has nothing to write back and is passed over without a
    // message.
    if (n <= 0) continue;
    std::vector<int> words(static_cast<size_t>(n)), fields(static_cast<size_t>(n));
    std::vector<float> values(static_cast<size_t>(n));
    if (int st = DbGetMaterialPropValue(material, words.data(), fields.data(), values.data())) return st;
    char materialName[64] = {};
    if (int st = DbGetMaterialNameById(material, materialName)) return st;
    matFieldPost(kMatMsgFieldMaterial, 1, fieldName, materialName);
    if (int st = DbModifyMaterialPropValue(material, words.data(), fields.data(), values.data(), n)) {
      matFieldPost(kMatMsgFieldFailed, 3, fieldName, materialName);
      return st;
    }
  }
  return 0;
}

void MatInstallFieldHooks() { (void)DbFieldSetMaterialUpdater(UpdateMaterialForFieldModify); }
