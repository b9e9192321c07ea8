// What the built Vantelle.exe carries, read back with the system's resource
// calls: both styles, the icon group, the version record and the manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/style_manager.h"

namespace {

// Deleter for UniqueModule, so a module loaded for reading is released with FreeLibrary when the
// handle leaves scope, also when an ASSERT returns early from a test.
struct ModuleFreer {
    void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// Maps the built executable as a data file and image resource, so its resources can be read
// without running any of its code; the result is null when the path cannot be loaded, and each
// test asserts on that before using it.
UniqueModule LoadProgramAsData() {
    return UniqueModule(LoadLibraryExW(VANTELLE_EXE_PATH, nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Finds, loads and locks the resource and returns a view over its bytes, sized by SizeofResource.
// An empty view means it was not found or could not be loaded, so callers test for emptiness. The
// view is only valid while the module stays loaded.
std::string_view ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    return bytes != nullptr
               ? std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found))
               : std::string_view();
}

// The raw VCLSTYLE entries are checked first, so a failure tells a resource absent from the
// executable apart from one that registration rejects or names differently. The names returned are
// the ones inside the styles, such as "Amethyst Kamri" with its space, not the resource names.
TEST(ProgramResources, BothStylesRegisterUnderTheNamesInsideThem) {
    const UniqueModule program = LoadProgramAsData();
    ASSERT_NE(program, nullptr) << VANTELLE_EXE_PATH;
    EXPECT_FALSE(ResourceBytes(program.get(), L"AMETHYSTKAMRI", L"VCLSTYLE").empty());
    EXPECT_FALSE(ResourceBytes(program.get(), L"OBSIDIAN", L"VCLSTYLE").empty());
    vcl::InitializePlatformModules();
    const std::vector<std::u16string> names =
        vcl::TStyleManager::RegisterStylesFromModule(program.get());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Amethyst Kamri", u"Obsidian"}));
}

#pragma pack(push, 2)
// One entry of an icon group as stored. Packing to 2 keeps it at 14 bytes (1+1+1+1+2+2+4+2); with
// default packing the DWORD would pad it to 16, and every entry after the first would be read from
// the wrong offset.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
// The six-byte header in front of the entries; count says how many entries follow it directly.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

TEST(ProgramResources, IconGroupHasSixSquare32BitImages) {
    const UniqueModule program = LoadProgramAsData();
    ASSERT_NE(program, nullptr);
    const std::string_view group = ResourceBytes(program.get(), L"MAINICON", RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    IconGroupHeader header{};
    // The bytes are copied out with memcpy rather than read through a cast, so nothing depends on
    // the alignment of the resource data.
    std::memcpy(&header, group.data(), sizeof(header));
    ASSERT_EQ(header.count, 6);
    // The buffer must hold every entry before the loop reads any of them: with 6 entries that is 6
    // + 6 * 14 = 90 bytes at least.
    ASSERT_GE(group.size(), sizeof(header) + header.count * sizeof(IconGroupEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < header.count; ++i) {
        IconGroupEntry entry{};
        std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.bitCount, 32);
        sizes.push_back(entry.width == 0 ? 256 : entry.width);  // 0 stands for 256
    }
    // Sorted so the check does not depend on the order the sizes are stored in the group.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

TEST(ProgramResources, VersionRecordIsOneZeroZeroZeroInUsEnglishWithNoStrings) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(VANTELLE_EXE_PATH, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(VANTELLE_EXE_PATH, 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" gives the fixed part of the record. Each MS word holds the major number
    // in its high 16 bits and the minor in its low 16, so 0x00010000 with an LS of 0 reads as
    // 1.0.0.0.
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes is exactly one pair of WORDs, language then code page; a record with several
    // translations would be longer.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    void* text = nullptr;
    // No string table may exist: not the block keyed by the translation pair in hex (0409 and
    // 04E4, which is 1252), and not one keyed with code page 04B0.
    for (const wchar_t* entry :
         {L"\\StringFileInfo\\040904E4\\FileVersion", L"\\StringFileInfo\\040904E4\\ProductName",
          L"\\StringFileInfo\\040904b0\\FileVersion"}) {
        EXPECT_FALSE(VerQueryValueW(record.data(), entry, &text, &length)) << entry;
    }
}

TEST(ProgramResources, ManifestAsksForCommonControls6AsInvokerAndPerMonitorDpi) {
    const UniqueModule program = LoadProgramAsData();
    ASSERT_NE(program, nullptr);
    // Copied into a std::string so it can be searched with find; the manifest resource is plain
    // text.
    const std::string manifest(
        ResourceBytes(program.get(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST));
    ASSERT_FALSE(manifest.empty());
    // Each fragment is matched as an exact substring, so the attribute order and spacing in the
    // manifest matter. The leading ">" and the trailing "<" tie the DPI values to element
    // contents.
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "level=\"asInvoker\" uiAccess=\"false\"", ">PerMonitorV2", ">true/pm<"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

}  // namespace
