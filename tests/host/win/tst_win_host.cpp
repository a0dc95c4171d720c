// Tests of the Windows platform layer and of the resources of zorvane.exe, run under wine by
// scripts/test-windows.sh. The probe (zorvane_win_probe.exe, next to this program) stands in
// for the host where a test needs a fresh process.
#include "check.h"
#include "com_apartment.h"
#include "command_line.h"
#include "console.h"
#include "resource.h"
#include "system_theme.h"
#include "win_host.h"
#include "win_test_support.h"

#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using zorvane::win::kAppsUseLightThemeValue;
using zorvane::win::kPersonalizeKey;

namespace {

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Splits at '\n' and drops one '\r' before it, since the output may carry Windows line ends. Blank
// lines in the middle are kept, but a final newline adds no empty entry: "a\r\n\nb\n" gives "a",
// "", "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // After a last line without a newline, end is text.size(), so start moves past the size
        // and the loop ends.
        start = end + 1;
    }
    return lines;
}

// Checks that every "check <name> ..." line the probe printed passed and that none is missing.
void CheckProbeReport(const wintest::Run& run, const std::vector<std::string>& expected)
{
    // Run::exitCode starts as 0, so a probe that never started would look successful without this
    // check.
    CHECK(run.started);
    // RunProgram ends a probe that overruns its timeout with exit code 99, so a hang fails here
    // too.
    CHECK_EQ(run.exitCode, DWORD(0));
    std::set<std::string> passed;
    for (const std::string& line : Lines(run.output)) {
        check::Context() = line;
        // Applies to every line of the output, so a stray message or a blank line fails as well.
        // The context set above shows the offending line.
        CHECK(line.ends_with(" pass"));
        // "check " has 6 characters and " pass" has 5, hence the 11: "check debug-cout pass" is 21
        // long, and substr(6, 10) yields "debug-cout".
        if (line.starts_with("check ") && line.ends_with(" pass"))
            passed.insert(line.substr(6, line.size() - 11));
    }
    check::Context().clear();
    // A probe that stops early prints nothing wrong, so the missing names have to be looked for
    // separately.
    for (const std::string& name : expected) {
        check::Context() = name;
        CHECK(passed.contains(name));
    }
    check::Context().clear();
}

// --- UTF-16 to UTF-8 -------------------------------------------------------------------

TEST(WideToUtf8ConvertsAndRejects)
{
    const std::wstring cutAt32767(40000, L'x');
    // The 32766 letters fill units 0 to 32765, which puts the high surrogate at 32766 and the low
    // one at 32767. Keeping the first 32767 units therefore separates the two.
    std::wstring pairAcrossCut(32766, L'y');
    pairAcrossCut += L"\U0001F600";
    struct Case {
        const char* name;
        std::wstring input;
        std::string expected;
    };
    // One invalid surrogate makes the whole result empty, even when valid text stands around it.
    // In "mixed" the expected literal is split after \x9F and \xAC, because a hex escape would
    // otherwise take the following 'e' or '5' as another digit.
    const Case cases[] = {
        {"empty", L"", ""},
        {"ascii", L"Hello, school office", "Hello, school office"},
        {"u-umlaut", L"\u00fc", "\xC3\xBC"},
        {"mixed", L"Gr\u00fc\u00dfe \u20ac5", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "5"},
        {"surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate", std::wstring(L"a") + wchar_t(0xD83D) + L"b", ""},
        {"high surrogate at end", std::wstring(L"a") + wchar_t(0xD83D), ""},
        {"unpaired low surrogate", std::wstring(1, wchar_t(0xDE00)) + L"b", ""},
        {"pair in reverse order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, ""},
        {"40000 units cut at 32767", cutAt32767, std::string(32767, 'x')},
        // The cut leaves the high half of the pair alone, which is invalid.
        {"pair split by the cut", pairAcrossCut, ""},
    };
    for (const Case& c : cases) {
        check::Context() = c.name;
        CHECK_EQ(WideToUtf8(c.input.c_str()), c.expected);
        // The portable converter that the other platforms use must agree.
        const std::u16string units(c.input.begin(), c.input.end());
        // wchar_t is 16 bits wide on Windows, so the copy into char16_t keeps every unit, unpaired
        // surrogates included.
        CHECK_EQ(Utf16ToUtf8(units.c_str()), c.expected);
    }
    check::Context() = "null";
    CHECK_EQ(WideToUtf8(nullptr), std::string());
    CHECK_EQ(Utf16ToUtf8(nullptr), std::string());
}

// --- Command line ------------------------------------------------------------------------

TEST(CommandLineArgsAreUtf8WithoutProgramPath)
{
    // The probe prints its CommandLineArgsUtf8() as its first line; the tail is passed to
    // CreateProcessW as written, so the quoting is the real thing.
    struct Case {
        // RunProgram puts the quoted program path in front and adds a space only when the tail is
        // not empty.
        const wchar_t* tail;
        const char* firstLine;
    };
    // The last case covers an empty argument that must survive, escaped quotes inside a quoted
    // argument, and a backslash before a space, which stays literal. The expected text is JSON, so
    // each backslash and quote is escaped once more there.
    const Case cases[] = {
        {L"\"a b\" \u00fc", "{\"args\":[\"a b\",\"\xC3\xBC\"]}"},
        {L"", "{\"args\":[]}"},
        {L"\"\" \"say \\\"hi\\\"\" C:\\dir\\ \U0001F600",
         "{\"args\":[\"\",\"say \\\"hi\\\"\",\"C:\\\\dir\\\\\",\"\xF0\x9F\x98\x80\"]}"},
    };
    for (const Case& c : cases) {
        check::Context() = Narrow(c.tail);
        const auto run = wintest::RunProgram(wintest::ProbePath(), c.tail);
        CHECK(run.started);
        CHECK_EQ(run.exitCode, DWORD(0));
        const auto lines = Lines(run.output);
        // front() on an empty vector is undefined, so a probe that printed nothing is compared as
        // an empty string.
        CHECK_EQ(lines.empty() ? std::string() : lines.front(), std::string(c.firstLine));
    }
}

// --- Registry and theme ------------------------------------------------------------------

// A registry value that is put back as it was when the guard ends.
class SavedValue {
public:
    // Reads the value in two steps, first its size and type, then its bytes. The key and name
    // pointers are stored without copying the text, so both strings must outlive the guard.
    SavedValue(HKEY root, const wchar_t* key, const wchar_t* name)
        : root_(root), key_(key), name_(name)
    {
        DWORD size = 0;
        // RRF_NOEXPAND keeps a REG_EXPAND_SZ value as written; without it the destructor would
        // store the expanded text in its place.
        if (RegGetValueW(root_, key_, name_, RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr, &size)
            == ERROR_SUCCESS) {
            data_.resize(size);
            existed_ = RegGetValueW(root_, key_, name_, RRF_RT_ANY | RRF_NOEXPAND, &type_,
                                    data_.data(), &size)
                       == ERROR_SUCCESS;
            // The second call sets size to the bytes it really wrote, which can be fewer than
            // first announced, so the buffer is trimmed to match.
            data_.resize(size);
        }
    }
    // Writes back the saved type and bytes, or deletes the value when there was none, so that a
    // value set by the test does not stay behind.
    ~SavedValue()
    {
        if (existed_)
            RegSetKeyValueW(root_, key_, name_, type_, data_.data(), DWORD(data_.size()));
        else
            RegDeleteKeyValueW(root_, key_, name_);
    }
    // A copy would restore the value a second time, possibly over a later change.
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    HKEY root_;
    const wchar_t* key_;
    const wchar_t* name_;
    bool existed_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

// RegSetKeyValueW creates a missing key, so callers need not create it first.
bool SetDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value)
           == ERROR_SUCCESS;
}

// The registry counts bytes and expects the terminating null to be included: L"0" is stored as 2
// units, 4 bytes.
bool SetString(const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value,
                           DWORD((wcslen(value) + 1) * sizeof(wchar_t)))
           == ERROR_SUCCESS;
}

// The rejected "text" and "binary" values are 4 bytes long, just like a DWORD, so a reader that
// looked at the size alone would accept them. The type has to decide.
TEST(RegistryDwordReaderAcceptsOnlyDwords)
{
    const wchar_t* key = L"Software\\ZorvaneTests\\RegistryDword";
    // Clears what an interrupted earlier run may have left, since a leftover value named "missing"
    // would spoil that case.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZorvaneTests");
    const DWORD max = 0xFFFFFFFF;
    const std::uint64_t qword = 1;
    const BYTE binary[4] = {0, 0, 0, 0};
    CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"zero", REG_DWORD, "\0\0\0\0", 4) == 0);
    CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"max", REG_DWORD, &max, 4) == 0);
    CHECK(SetString(key, L"text", L"0"));
    CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"binary", REG_BINARY, binary, 4) == 0);
    CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"qword", REG_QWORD, &qword, 8) == 0);

    struct Case {
        const wchar_t* key;
        const wchar_t* name;
        std::optional<unsigned long> expected;
    };
    // The largest DWORD is a legal value, so no number can stand for failure; the optional keeps 0
    // and 0xFFFFFFFF apart from "not readable".
    const Case cases[] = {
        {key, L"zero", 0ul},
        {key, L"max", 0xFFFFFFFFul},
        {key, L"text", std::nullopt},
        {key, L"binary", std::nullopt},
        {key, L"qword", std::nullopt},
        {key, L"missing", std::nullopt},
        {L"Software\\ZorvaneTests\\NoSuchKey", L"zero", std::nullopt},
    };
    for (const Case& c : cases) {
        check::Context() = Narrow(c.name);
        CHECK_EQ(zorvane::win::ReadRegistryDword(HKEY_CURRENT_USER, c.key, c.name), c.expected);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZorvaneTests");
}

TEST(AppsUseLightThemeIsReadFromPersonalize)
{
    // Must be made before the first write below, otherwise it would save the test's own value as
    // the user's setting.
    SavedValue saved(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);

    CHECK(SetDword(kPersonalizeKey, kAppsUseLightThemeValue, 0));
    CHECK_EQ(ReadAppsUseLightTheme(), std::optional<unsigned long>(0));
    CHECK(SetDword(kPersonalizeKey, kAppsUseLightThemeValue, 1));
    CHECK_EQ(ReadAppsUseLightTheme(), std::optional<unsigned long>(1));

    // The text "0" must come back as no value, not as the number 0, which would mean dark apps.
    CHECK(SetString(kPersonalizeKey, kAppsUseLightThemeValue, L"0"));
    CHECK_EQ(ReadAppsUseLightTheme(), std::optional<unsigned long>());

    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);
    CHECK_EQ(ReadAppsUseLightTheme(), std::optional<unsigned long>());
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
// RecordAttribute is passed as a plain function and has no parameter for test state, so its calls
// are collected in this global. A test must clear it before each case.
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // -1 is neither TRUE nor FALSE, so a call with an unexpected size is recorded with a value
    // that matches no case. Copying only when the size fits also avoids reading beyond the
    // caller's data.
    BOOL flag = -1;
    if (size == sizeof flag)
        std::memcpy(&flag, value, sizeof flag);
    attributeCalls.push_back({window, attribute, flag, size});
    return S_OK;
}

TEST(ThemeValueSetsDarkTitleBar)
{
    // A made-up handle, not a real window; the test only compares it with the handle that
    // RecordAttribute receives.
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    struct Case {
        const char* name;
        std::optional<unsigned long> appsUseLightTheme;
        std::optional<BOOL> dark; // none: the window is left alone
    };
    // Only 0 means dark, and any other number means light, which the value 2 pins down. An
    // unreadable value must cause no call at all, so the window keeps its default.
    const Case cases[] = {
        {"dark apps", 0ul, TRUE},
        {"light apps", 1ul, FALSE},
        {"unexpected non-zero", 2ul, FALSE},
        {"value unreadable", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        check::Context() = c.name;
        attributeCalls.clear();
        zorvane::win::ApplyThemeValue(window, c.appsUseLightTheme, RecordAttribute);
        CHECK_EQ(attributeCalls.size(), std::size_t(c.dark ? 1 : 0));
        // Guards the index below, as the vector may be empty when the count check has failed.
        if (c.dark && attributeCalls.size() == 1) {
            CHECK(attributeCalls[0].window == window);
            CHECK_EQ(attributeCalls[0].attribute, DWORD(20));
            CHECK_EQ(attributeCalls[0].size, DWORD(4));
            CHECK_EQ(attributeCalls[0].value, *c.dark);
        }
    }
}

// Starts a new probe for each registry state, so every run reads the setting afresh. The guard
// puts the user's value back after the last case.
TEST(ProbeAppliesThemeToRealWindow)
{
    SavedValue saved(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        const char* reported;
    };
    const Case cases[] = {{"dark", 0, "0"}, {"light", 1, "1"}, {"missing", std::nullopt, "null"}};
    for (const Case& c : cases) {
        check::Context() = c.name;
        if (c.value)
            CHECK(SetDword(kPersonalizeKey, kAppsUseLightThemeValue, *c.value));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue);
        const auto run = wintest::RunProgram(wintest::ProbePath(), L"");
        CHECK_EQ(run.exitCode, DWORD(0));
        const auto lines = Lines(run.output);
        const std::string expected = std::string("{\"window\":true,\"appsUseLightTheme\":")
                                     + c.reported + ",\"dpiAwareness\":2}";
        // The theme report is the second line, after the arguments. If there are not exactly two
        // lines, the whole output is compared instead, so the failure shows what the probe really
        // printed.
        CHECK_EQ(lines.size() == 2 ? lines[1] : run.output, expected);
    }
}

// --- COM ----------------------------------------------------------------------------------

TEST(ComApartmentIsSingleThreaded)
{
    // Shell dialogs, drag and drop and the clipboard need a single-threaded apartment.
    EnterComApartment();
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    CHECK_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
    // The first single-threaded apartment of a process is reported as the main one, so which of
    // the two appears depends on earlier COM use in the process.
    CHECK(type == APTTYPE_MAINSTA || type == APTTYPE_STA);
    LeaveComApartment();
    // Shows that leaving balances entering: one initialization still open on this thread would
    // make the query succeed.
    CHECK_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
}

// --- Console -------------------------------------------------------------------------------
// Streams that should lead nowhere are given the NUL device rather than no handle: wine's C
// runtime cannot reopen a stream that started without a descriptor (Windows' can), so the
// handle-less start of a program launched from Explorer or a debugger is not reproducible here.

TEST(DebugConsoleReceivesEveryStream)
{
    // DETACHED_PROCESS keeps the probe from inheriting this program's console, which
    // "starts-without-console" depends on. The report comes back through the captured standard
    // output.
    const auto run =
        wintest::RunProgram(wintest::ProbePath(), L"--debug-console", wintest::Stream::Captured,
                            wintest::Stream::NulDevice, DETACHED_PROCESS);
    CheckProbeReport(run, {"starts-without-console", "console-opened", "debug-printf",
                           "debug-stderr", "debug-cout", "debug-cerr"});
}

TEST(PrepareConsoleAttachesToParentConsole)
{
    const auto run =
        wintest::RunProgram(wintest::ProbePath(), L"--console-parent", wintest::Stream::Captured,
                            wintest::Stream::Null, DETACHED_PROCESS);
    CheckProbeReport(run, {"alone-not-attached", "alone-stdout-kept", "console-opened",
                           "plain-attached", "plain-stdout-on-console", "plain-stderr-on-console",
                           "piped-attached", "piped-stdout-in-pipe", "piped-stdout-not-on-console",
                           "piped-stderr-on-console"});
}

// --- Resources of the executable -----------------------------------------------------------

#pragma pack(push, 2)
struct IconGroupEntry {
    // One byte cannot hold 256, so that size is stored as 0 here and in height.
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // Number of the RT_ICON resource that holds the image. The field ends at byte 14; with default
    // packing the DWORD above would round the struct up to 16, and every entry after the first
    // would be read from the wrong place.
    WORD id;
};
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// Owns a module handle opened for its resources. It is mapped as data, so none of the program's
// code runs in the test process.
class ResourceModule {
public:
    explicit ResourceModule(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ResourceModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Two copies would each free the same module handle.
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    explicit operator bool() const { return module_ != nullptr; }

    // The bytes of a resource; empty when it is missing.
    std::string Bytes(const wchar_t* type, const wchar_t* name) const
    {
        // FindResourceW takes the name before the type, the reverse of this method's own order.
        const HRSRC found = FindResourceW(module_, name, type);
        if (!found)
            return {};
        const HGLOBAL loaded = LoadResource(module_, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        // The locked data belongs to the module and is gone after FreeLibrary, so the bytes are
        // copied out. LoadResource handles need no release of their own.
        return data ? std::string(static_cast<const char*>(data), SizeofResource(module_, found))
                    : std::string();
    }

private:
    HMODULE module_;
};

// Walks the icon directory of the probe's executable: a header, then one entry per image, each
// pointing to a separate RT_ICON resource.
TEST(ExecutableHasIconGroupWithEverySize)
{
    ResourceModule module(wintest::ProbePath());
    CHECK(bool(module));
    const std::string group = module.Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_ZORVANE));
    CHECK(group.size() >= sizeof(IconGroupHeader));
    // CHECK records the failure, and this return keeps the copy below from reading past a short
    // resource.
    if (group.size() < sizeof(IconGroupHeader))
        return;
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    CHECK_EQ(header.type, WORD(1));
    // The directory must end exactly after its entries: with 10 images that is 6 + 10 * 14 = 146
    // bytes.
    CHECK_EQ(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));
    if (group.size() != sizeof header + header.count * sizeof(IconGroupEntry))
        return;

    std::set<std::pair<int, int>> images; // (size in px, bits per pixel)
    for (WORD i = 0; i < header.count; ++i) {
        IconGroupEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        const int size = entry.width == 0 ? 256 : entry.width;
        images.insert({size, entry.bitCount});
        check::Context() = std::to_string(size) + " px " + std::to_string(entry.bitCount) + " bit";

        // Each image is present and decodes to an icon of its size.
        std::string image = module.Bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
        // The directory states the image's length a second time, and the two must agree.
        CHECK_EQ(image.size(), std::size_t(entry.bytes));
        if (image.empty())
            continue;
        const HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()),
                                                    DWORD(image.size()), TRUE, 0x00030000, size,
                                                    size, LR_DEFAULTCOLOR);
        CHECK(icon != nullptr);
        if (!icon)
            continue;
        ICONINFO info{};
        // GetIconInfo creates new bitmaps that the caller owns, so both are deleted below along
        // with the icon.
        CHECK(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        // A monochrome icon has no colour bitmap. Its mask holds two images one above the other,
        // so the height would be doubled, but the width is still right.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        CHECK_EQ(int(bitmap.bmWidth), size);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    check::Context().clear();
    // 256 px comes in 32 bit only, while 48, 32 and 16 px each come in 32, 8 and 4 bit: 1 + 3 * 3
    // = 10 pairs. An additional size or depth fails the comparison just as a missing one does.
    const std::set<std::pair<int, int>> expected = {
        {256, 32}, {48, 32}, {48, 8}, {48, 4}, {32, 32},
        {32, 8},   {32, 4},  {16, 32}, {16, 8}, {16, 4}};
    CHECK(images == expected);
}

TEST(ExecutableManifestAsksForPerMonitorDpiAndWindows10)
{
    ResourceModule module(wintest::ProbePath());
    // Windows takes a program's own manifest from resource number 1.
    const std::string manifest = module.Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    // The fragments are compared as plain text, so a change of spacing or quotes in the manifest
    // can fail here. Including the '>' and the closing tag pins the element's whole content.
    for (const char* fragment :
         {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2</dpiAwareness>",
          ">true/pm</dpiAware>", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-3fd50a15a9a9}\"/>"}) {
        check::Context() = fragment;
        CHECK(manifest.find(fragment) != std::string::npos);
    }
}

TEST(ExecutableVersionInformation)
{
    const std::wstring path = wintest::ProbePath();
    DWORD ignored = 0;
    // The size is 0 when the file has no version resource, which leaves the vector empty for the
    // test below.
    std::vector<BYTE> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    if (data.empty() || !GetFileVersionInfoW(path.c_str(), 0, DWORD(data.size()), data.data())) {
        check::Fail(__FILE__, __LINE__, "no version information");
        return;
    }

    // VerQueryValueW returns pointers into data, so they must not be freed and data must stay
    // unchanged while they are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    if (fixed) {
        CHECK_EQ(fixed->dwSignature, DWORD(0xFEEF04BD));
        // Each DWORD packs two 16-bit parts, the higher one first, so the two halves together read
        // 1.0.0.1.
        CHECK_EQ(fixed->dwFileVersionMS, DWORD(0x00010000)); // 1.0
        CHECK_EQ(fixed->dwFileVersionLS, DWORD(0x00000001)); // .0.1
        CHECK_EQ(fixed->dwProductVersionMS, DWORD(0x00010000));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD(0x00000001));
        CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));
    }

    WORD* translation = nullptr;
    CHECK(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: one pair of a language and a code page, 2 bytes each.
    CHECK_EQ(length, UINT(4));
    if (translation && length >= 4) {
        CHECK_EQ(translation[0], WORD(0x0409));
        CHECK_EQ(translation[1], WORD(1252));
    }

    const std::pair<const wchar_t*, const char*> strings[] = {
        {L"FileVersion", "1.0.0+1"},        {L"ProductVersion", "1.0.0+1"},
        {L"FileDescription", "zorvane"},    {L"InternalName", "zorvane"},
        {L"ProductName", "zorvane"},        {L"OriginalFilename", "zorvane.exe"},
        {L"CompanyName", "app.zorvane"},
    };
    for (const auto& [name, expected] : strings) {
        check::Context() = Narrow(name);
        // The block name is the translation pair in hexadecimal: language 0409, then code page
        // 1252, which is 04e4. If the translation changes, this path must change with it.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        wchar_t* value = nullptr;
        UINT chars = 0;
        const bool found =
            VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars);
        CHECK(found);
        // The placeholder tells a missing string apart from one that is present but empty, and
        // keeps a null pointer out of the conversion.
        CHECK_EQ(found && value ? WideToUtf8(value) : std::string("<missing>"),
                 std::string(expected));
    }
}

} // namespace

// Hands the first argument to the test runner, or null when there is none, and returns the
// runner's result as the exit code.
int main(int argc, char** argv)
{
    return check::RunTests(argc > 1 ? argv[1] : nullptr);
}
