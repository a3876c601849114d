// The dialog resources inside zdl_pendant.dll, read as the dialog manager reads them (extended
// dialog templates), against the layouts the dialogs must have (tests/support/expected_dialogs.h):
// title, frame, style, font, and each control's ID, window class, text, rectangle and style in tab
// order. No display is needed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/expected_dialogs.h"
#include "tools/common/plugin_library.h"

namespace {

using platform::ControlKind;

// One control of a dialog resource.
struct ResourceControl {
    std::int32_t id;
    std::string windowClass;
    std::string text;
    int x, y, width, height;
    std::uint32_t style;
};

struct ResourceDialog {
    std::uint32_t style;
    int x, y, width, height;
    std::string title;
    int fontSize;
    std::string fontName;
    std::vector<ResourceControl> controls;
};

// Reads an extended dialog template; the names of the predefined window classes stand for their
// ordinals.
class TemplateReader {
  public:
    TemplateReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }

    std::uint16_t Word() { return Take<std::uint16_t>(); }
    std::uint32_t Dword() { return Take<std::uint32_t>(); }
    int Short() { return Take<std::int16_t>(); }

    // A zero-terminated UTF-16 text (the texts here are ASCII).
    std::string Text() {
        std::string text;
        for (std::uint16_t c = Word(); c != 0 && !failed_; c = Word()) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    // A name or an ordinal: none, 0xFFFF and a number, or a text.
    std::string NameOrOrdinal() {
        const std::uint16_t first = Peek();
        if (first == 0) {
            Word();
            return {};
        }
        if (first == 0xFFFF) {
            Word();
            switch (const std::uint16_t ordinal = Word()) {
                case 0x80:
                    return "Button";
                case 0x81:
                    return "Edit";
                case 0x82:
                    return "Static";
                case 0x83:
                    return "ListBox";
                case 0x84:
                    return "ScrollBar";
                case 0x85:
                    return "ComboBox";
                default:
                    return "#" + std::to_string(ordinal);
            }
        }
        return Text();
    }
    void Skip(std::size_t n) { at_ += n; }
    void AlignToDword() { at_ = (at_ + 3) & ~std::size_t{3}; }

  private:
    template <typename T>
    T Take() {
        T value{};
        if (at_ + sizeof(T) > size_) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::uint16_t Peek() const {
        std::uint16_t value = 0;
        if (at_ + 2 <= size_) {
            std::memcpy(&value, data_ + at_, 2);
        }
        return value;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

bool ReadDialog(HMODULE module, int id, ResourceDialog& dialog) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (data == nullptr) {
        return false;
    }
    TemplateReader r(data, SizeofResource(module, found));
    EXPECT_EQ(r.Word(), 1) << "extended template version";
    EXPECT_EQ(r.Word(), 0xFFFF) << "extended template signature";
    r.Dword();  // help ID
    EXPECT_EQ(r.Dword(), 0u) << "extended style";
    dialog.style = r.Dword();
    const int count = r.Word();
    dialog.x = r.Short();
    dialog.y = r.Short();
    dialog.width = r.Short();
    dialog.height = r.Short();
    EXPECT_EQ(r.NameOrOrdinal(), "") << "menu";
    EXPECT_EQ(r.NameOrOrdinal(), "") << "window class";
    dialog.title = r.Text();
    dialog.fontSize = r.Word();
    r.Word();   // weight
    r.Skip(2);  // italic, character set
    dialog.fontName = r.Text();
    for (int i = 0; i < count && !r.Failed(); ++i) {
        r.AlignToDword();
        ResourceControl c{};
        r.Dword();  // help ID
        EXPECT_EQ(r.Dword(), 0u) << "extended style of control " << i;
        c.style = r.Dword();
        c.x = r.Short();
        c.y = r.Short();
        c.width = r.Short();
        c.height = r.Short();
        c.id = static_cast<std::int32_t>(r.Dword());
        c.windowClass = r.NameOrOrdinal();
        c.text = r.NameOrOrdinal();
        r.Skip(r.Word());  // creation data
        dialog.controls.push_back(c);
    }
    return !r.Failed();
}

// The window class each kind of control is made of.
const char* ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::AutoCheckBox:
        case ControlKind::AutoRadioButton:
        case ControlKind::GroupBox:
        case ControlKind::Lamp:
            return "Button";
        case ControlKind::StaticText:
            return "Static";
        case ControlKind::ComboBox:
            return "ComboBox";
        case ControlKind::ListBox:
            return "ListBox";
    }
    return "?";
}

std::unique_ptr<tools::PluginLibrary> OpenDll() {
    std::string error;
    auto library = tools::PluginLibrary::Open("zdl_pendant.dll", error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto* ids = reinterpret_cast<std::vector<int>*>(param);
    ids->push_back(IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name))
                                        : -1);
    return TRUE;
}

TEST(DllResources, HoldsExactlyTheFiveDialogs) {
    const auto library = OpenDll();
    ASSERT_NE(library, nullptr);
    std::vector<int> ids;
    EnumResourceNamesA(library->Module(), MAKEINTRESOURCEA(5), CollectName,
                       reinterpret_cast<LONG_PTR>(&ids));
    std::vector<int> expected;
    for (const testsupport::ExpectedDialog& d : testsupport::ExpectedDialogs()) {
        expected.push_back(d.id);
    }
    EXPECT_EQ(ids, expected);
}

TEST(DllResources, EachDialogResourceIsItsLayout) {
    const auto library = OpenDll();
    ASSERT_NE(library, nullptr);
    for (const testsupport::ExpectedDialog& want : testsupport::ExpectedDialogs()) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        ResourceDialog got;
        ASSERT_TRUE(ReadDialog(library->Module(), want.id, got));
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style;
        EXPECT_EQ(got.fontName, want.fontName);
        EXPECT_EQ(got.fontSize, want.fontSize);
        ASSERT_EQ(got.controls.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const platform::ControlTemplate& w = want.controls[i];
            const ResourceControl& g = got.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " (" << w.id << ")");
            EXPECT_EQ(_stricmp(g.windowClass.c_str(), ClassOf(w.kind)), 0) << g.windowClass;
            testsupport::ExpectControlIs(g, w);
        }
    }
}

}  // namespace
