// GELMNT1: element definition; creates the model's elements in the neutral
// node order and records each element's type.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGELMNT1Card final : public TArenaCard<CZepGELMNT1Card, CZepCard> {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxNodes = 20;

  // What an element type of the file gives: nodes read, neutral shape and
  // node count (0 for types stored without nodes), and the neutral order
  // as 1-based positions of the file's list (null: the file's order).
  struct TypeInfo {
    int read;
    int shape;
    int nodes;
    const int* order;
  };
  // 0 with the type's info; 1 for the unsupported type 9; 2 for a type
  // that the file format does not know.
  static int typeInfo(int elementType, TypeInfo& info);

  // -1 for an unsupported or unrecognised element type, else 0.
  int read(CZepCursor& cursor) override;
  // Records the element type of the element number.
  int preProcess(CZepFEM& model) override;
  // Creates the reader element (nothing while the card is unfilled).
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;
  // Kept as records: the external and element numbers (counting), type, ELTYAD,
  // node count and read flag, then the node numbers.
  const CCardRecordFormat* recordFormat() const override;
  void saveRecord(CCardRecord& record) const override;
  void loadRecord(const CCardRecord& record) override;

  // A one-node mass element (type 11, ELTYAD 1) of the given element number
  // on the mass node; its external number is minus the element number.
  int setFromMass(int elementNumber, int nodeNumber);

  float externalNumber() const { return externalNumber_; }
  float elementNumber() const { return elementNumber_; }
  float elementType() const { return elementType_; }
  float eltyad() const { return eltyad_; }
  // Node number at 1-based position i of the file's list.
  float nodeNumber(int i) const { return (i >= 1 && i <= kMaxNodes) ? nodes_.at(i - 1) : 0.0f; }
  int readComplete() const { return readComplete_; }

  // The fields as lines of the file: the card line and the node lines.
  CZepCardFields fields() const;

 private:
  float externalNumber_ = 0.0f;
  float elementNumber_ = 0.0f;
  float elementType_ = 0.0f;
  float eltyad_ = 0.0f;
  // Node numbers of the file's list, up to kMaxNodes: four in place, more
  // on the heap. Positions past the last one set read as 0.
  class NodeList {
   public:
    NodeList() = default;
    NodeList(const NodeList& other);
    NodeList& operator=(const NodeList& other);
    ~NodeList();
    // Position i (0-based, below kMaxNodes), made and zeroed as needed.
    float& operator[](int i);
    float at(int i) const { return i >= 0 && i < size_ ? data()[i] : 0.0f; }
    int size() const { return size_; }
    float* begin() { return data(); }
    float* end() { return data() + size_; }
    // Exactly the n values (n up to kMaxNodes).
    void assign(const float* values, int n);
    const float* data() const { return size_ > kInPlace ? heap_ : inPlace_; }
    float* data() { return size_ > kInPlace ? heap_ : inPlace_; }

   private:
    static constexpr int kInPlace = 4;
    union {
      float inPlace_[kInPlace] = {};
      float* heap_;
    };
    unsigned char size_ = 0;
  };

  [[no_unique_address]] NodeList nodes_;
  unsigned char readComplete_ = 1;
};
