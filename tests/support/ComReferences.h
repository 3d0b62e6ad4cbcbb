// The reference count of a fake COM object that lives on the test's stack:
// AddRef and Release only count, so that a test can check that every reference
// a caller takes is given back.
#pragma once

namespace ostrel::test_support {

// Derive the fake from this with the interfaces it answers; one AddRef and one
// Release serve all of them.
template <class... Interfaces>
class CountedReferences : public Interfaces... {
 public:
  unsigned long AddRef() override { return ++references; }
  unsigned long Release() override { return --references; }

  // The test's own reference.
  unsigned long references = 1;
};

}  // namespace ostrel::test_support
