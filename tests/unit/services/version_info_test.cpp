// The version reader against modules with and without a version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "framework/services/module_version.h"
#include "framework/services/version_info.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"
#include "support/test_paths.h"

namespace {

using services::TVersionInfo;

// Checks TVersionInfo, the version-resource reader, against DLLs copied beside the test program
// and against the test program itself, which has no version resource. A reading is made either
// from a path or, through ForLoadedModule, from a module already mapped into the process, and the
// tests require both routes to give the same translation, strings, fixed block and file size.
// FileVersion() prefers the FileVersion string and otherwise formats the fixed numbers. FileSize()
// always comes from the file on disk, so ActualFileSize is the reference it is compared with, even
// for readings that are not Valid().
uint32_t ActualFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // Only the low 32 bits are returned, to match the uint32_t FileSize; a failed lookup gives 0,
  // the same value expected for a missing file.
  return data.nFileSizeLow;
}

TEST(VersionInfo, NumbersWithoutFileVersionString) {
  std::wstring path = testsupport::BesideTestProgram(L"version_numbers_only.dll");
  TVersionInfo info(path);
  ASSERT_TRUE(info.Valid());
  EXPECT_EQ(info.FileName(), path);
  EXPECT_EQ(info.Translation(), L"041904E3");
  EXPECT_EQ(info.StringValue(L"ProductName"), L"Numbers only");
  // A key absent from the string table reads as an empty string, not as a failure.
  EXPECT_EQ(info.StringValue(L"FileVersion"), L"");
  ASSERT_NE(info.FixedInfo(), nullptr);
  // High packs the first two parts, Low the last two, each part in 16 bits: 1 and 2 become
  // 0x00010002, 3 and 4 become 0x00030004.
  EXPECT_EQ(info.FileVersionNumbers().High, 0x00010002u);
  EXPECT_EQ(info.FileVersionNumbers().Low, 0x00030004u);
  // With no FileVersion string, the text is built from the packed numbers as four dotted parts.
  EXPECT_EQ(info.FileVersion(), L"1.2.3.4");
  EXPECT_EQ(info.FileSize(), ActualFileSize(path));
  EXPECT_GT(info.FileSize(), 0u);
}

TEST(VersionInfo, FileVersionStringWinsOverTheNumbers) {
  TVersionInfo info(testsupport::BesideTestProgram(L"version_string_differs.dll"));
  ASSERT_TRUE(info.Valid());
  EXPECT_EQ(info.FileVersion(), L"2.5 beta (build 11)");
  EXPECT_EQ(info.FileVersionNumbers().High, 0x00020005u);
  EXPECT_EQ(info.FileVersionNumbers().Low, 0x0000000Bu);
  // Only the first of the two translations is read.
  EXPECT_EQ(info.Translation(), L"041904E3");
  EXPECT_EQ(info.StringValue(L"CompanyName"), L"First translation");
}

TEST(VersionInfo, PluginCarriesTheSharedVersion) {
  TVersionInfo info(testsupport::BesideTestProgram(L"termblank.plu"));
  ASSERT_TRUE(info.Valid());
  EXPECT_EQ(info.Translation(), L"041904E3");
  // The shared version text is UTF-8, so it is widened before it is compared with the wide result.
  EXPECT_EQ(info.FileVersion(), win::Utf8ToWide(PLU_VERSION_TEXT));
  // The same packing as above: major and minor in High, release and build in Low.
  EXPECT_EQ(info.FileVersionNumbers().High,
            static_cast<uint32_t>(PLU_VERSION_MAJOR << 16 | PLU_VERSION_MINOR));
  EXPECT_EQ(info.FileVersionNumbers().Low,
            static_cast<uint32_t>(PLU_VERSION_RELEASE << 16 | PLU_VERSION_BUILD));
}

// A loaded module's reading, taken from its image, answers as the reading of its file does.
TEST(VersionInfo, LoadedModuleAnswersAsItsFile) {
  for (const wchar_t* file : {L"version_numbers_only.dll", L"version_string_differs.dll"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
    std::wstring path = testsupport::BesideTestProgram(file);
    // The DLL must be loaded so that ForLoadedModule has a mapped image to read the resource from.
    win::ScopedHmodule module(LoadLibraryW(path.c_str()));
    ASSERT_TRUE(module) << GetLastError();
    TVersionInfo from_file(path);
    TVersionInfo from_image = TVersionInfo::ForLoadedModule(module.Get());
    ASSERT_TRUE(from_image.Valid());
    // A reading taken from an image still reports the module's full path as its file name.
    EXPECT_EQ(from_image.FileName(), path);
    EXPECT_EQ(from_image.Translation(), from_file.Translation());
    for (const wchar_t* key : {L"FileVersion", L"ProductName", L"CompanyName", L"NoSuchKey"})
      EXPECT_EQ(from_image.StringValue(key), from_file.StringValue(key)) << key;
    ASSERT_NE(from_image.FixedInfo(), nullptr);
    // The whole fixed block is compared byte by byte, not just the version fields.
    EXPECT_EQ(std::memcmp(from_image.FixedInfo(), from_file.FixedInfo(), sizeof(VS_FIXEDFILEINFO)),
              0);
    EXPECT_EQ(from_image.FileVersion(), from_file.FileVersion());
    // The size comes from the file on disk, not from the image in memory.
    EXPECT_EQ(from_image.FileSize(), ActualFileSize(path));
  }
  // The test program carries no version resource.
  TVersionInfo own = TVersionInfo::ForLoadedModule(GetModuleHandleW(nullptr));
  EXPECT_FALSE(own.Valid());
  EXPECT_EQ(own.FileVersion(), L"");
  // An invalid reading still reports the size of the file it names.
  EXPECT_EQ(own.FileSize(), ActualFileSize(TVersionInfo::OwnFileName()));
}

TEST(VersionInfo, WithoutResourceEverythingIsEmpty) {
  struct Case {
    const wchar_t* what;
    std::wstring path;
    bool exists;
  };
  // The test program carries the string table but no version resource.
  const Case cases[] = {
      {L"no resource", TVersionInfo::OwnFileName(), true},
      {L"missing file", testsupport::BesideTestProgram(L"no_such_module.plu"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
    TVersionInfo info(c.path);
    EXPECT_FALSE(info.Valid());
    EXPECT_EQ(info.Translation(), L"");
    EXPECT_EQ(info.StringValue(L"FileVersion"), L"");
    EXPECT_EQ(info.FixedInfo(), nullptr);
    EXPECT_EQ(info.FileVersionNumbers().High, 0u);
    EXPECT_EQ(info.FileVersionNumbers().Low, 0u);
    EXPECT_EQ(info.FileVersion(), L"");
    // For a missing file, both the reading and ActualFileSize give 0.
    EXPECT_EQ(info.FileSize(), c.exists ? ActualFileSize(c.path) : 0u);
    if (c.exists) {
      EXPECT_GT(info.FileSize(), 0u);
    }
  }
}

TEST(VersionInfo, OwnModuleNames) {
  std::wstring own = TVersionInfo::OwnFileName();
  // OwnFileName is the full path of the running test executable.
  EXPECT_EQ(own, testsupport::BesideTestProgram(L"unit_services.exe"));
  EXPECT_EQ(TVersionInfo::ModuleFileName(false), own);
  // With true, the folder and the extension are dropped.
  EXPECT_EQ(TVersionInfo::ModuleFileName(true), L"unit_services");
  EXPECT_EQ(TVersionInfo::ForOwnModule().FileName(), own);
  // Read once and kept.
  EXPECT_EQ(&TVersionInfo::OwnModule(), &TVersionInfo::OwnModule());
  EXPECT_EQ(TVersionInfo::OwnModule().FileName(), own);
}

}  // namespace
