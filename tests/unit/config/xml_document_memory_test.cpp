// Documents that the module writes again and again (a device's document at every add, every
// list read) must give back everything once they are released: a host process lives for days.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/config/documents.h"
#include "framework/config/xml_document.h"
#include "framework/config/xml_names.h"
#include "support/process_resources.h"

namespace config {
namespace {

// Under Wine, a declaration made with createProcessingInstruction left about 350 bytes a
// document in the heap for good; 500 documents would leave some 170 KB. The margin is for
// what the component and the system cache once.
TEST(XmlDocumentMemory, DeclaredDocumentsLeaveNothingBehind) {
  auto write_some = [](int count) {
    for (int i = 0; i < count; ++i) {
      XmlNode document = NewXmlDocument(NodeName(kNodeDevice), XmlDeclarationText());
      XmlNode bare = NewXmlDocument(L"", XmlDeclarationText());
      DeviceRecord record;
      record.name = L"Склад";
      PutNameValue(record.parameters, L"Порт", L"1");
      XmlNode device = WriteDeviceDocument(record);
    }
  };
  write_some(50);
  const size_t before = testsupport::HeapBytesInUse();
  write_some(500);
  const size_t after = testsupport::HeapBytesInUse();
  EXPECT_LT(after, before + 32 * 1024) << before << " -> " << after;
}

}  // namespace
}  // namespace config
