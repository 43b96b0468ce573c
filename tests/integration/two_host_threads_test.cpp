// The host calls a plug-in from its task threads as well as its main one: two threads at once
// must neither crash the plug-in nor let one see the other's half-done change.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/termblank_session.h"

namespace {

using testsupport::HostVariant;
using testsupport::IntOf;
using testsupport::XmlOf;

class TwoHostThreads : public testsupport::TermblankSession {};

int Occurrences(const std::wstring& text, const std::wstring& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

pluhost::CallOutcome CallOn(pluhost::Session& session, const wchar_t* name,
                            std::vector<HostVariant> args, int32_t kind = 1) {
  pluhost::CallRequest request;
  request.name = name;
  request.kind = kind;
  request.args = std::move(args);
  return session.Call(request);
}

TEST_F(TwoHostThreads, OneChangesTheDeviceListWhileTheOtherReadsIt) {
  AddDevice(testsupport::kFirstDevice, L"Постоянное");
  constexpr int kRounds = 1500;
  std::atomic<bool> writer_done{false};
  std::atomic<int> writer_failures{0}, reader_failures{0}, reads{0};
  std::wstring first_bad_read;

  // The reader initialises COM as the host does on each of its threads, and has its own blocks.
  std::thread reader([&] {
    OleInitialize(nullptr);
    {
      pluhost::Session session(*lib_);
      while (!writer_done) {
        const int count = IntOf(CallOn(session, L"КоличествоУстройств", {}, 2).result);
        pluhost::CallOutcome list =
            CallOn(session, L"ПолучитьНастройкиXML", {HostVariant::Int(0), HostVariant()});
        const std::wstring xml = list.failed ? L"" : XmlOf(list.args[1]);
        const int devices = Occurrences(xml, L"<Устройство ");
        // Either state is right; anything in between, or a failure, is not.
        if ((count != 1 && count != 2) || (devices != 1 && devices != 2) ||
            xml.find(L"Постоянное") == std::wstring::npos) {
          if (reader_failures++ == 0)
            first_bad_read = L"count " + std::to_wstring(count) + L", document " + xml;
        }
        ++reads;
      }
    }
    OleUninitialize();
  });
  // The writer is the thread that loaded the module: devices that another thread adds are
  // that call's own and go when it ends.
  for (int i = 0; i < kRounds; ++i) {
    const std::wstring document =
        testsupport::DeviceDocument(testsupport::kSecondDevice, L"Временное");
    if (Call(L"ДобавитьУстройство", {HostVariant::Text(document)}).failed) ++writer_failures;
    if (Call(L"УдалитьУстройство", {HostVariant::Int(2)}).failed) ++writer_failures;
  }
  writer_done = true;
  reader.join();

  EXPECT_EQ(writer_failures.load(), 0);
  EXPECT_EQ(reader_failures.load(), 0) << testing::PrintToString(first_bad_read);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(IntOf(Get(L"КоличествоУстройств").result), 1);
}

}  // namespace
