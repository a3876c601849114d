// Owning wrappers for the COM and OLE automation types that carry texts to and from the XML
// component (interface references, BSTR, VARIANT), and the conversions between the plug-in's
// 8-bit ANSI text and BSTR.
#pragma once

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform::com {

// One owned reference to a COM interface, released when the owner goes.
template <class T>
class ComRef {
  public:
    ComRef() = default;
    explicit ComRef(T* p) : p_(p) {}
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComRef() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The slot an interface-returning call fills; any reference held before is released.
    T** put() {
        ComRef().swap(*this);
        return &p_;
    }
    T* release() { return std::exchange(p_, nullptr); }
    void swap(ComRef& other) noexcept { std::swap(p_, other.p_); }

  private:
    T* p_ = nullptr;
};

// One owned BSTR.
class Bstr {
  public:
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }
    BSTR* put() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }
    // Takes ownership of s.
    void reset(BSTR s) {
        SysFreeString(s_);
        s_ = s;
    }
    BSTR release() { return std::exchange(s_, nullptr); }

  private:
    BSTR s_ = nullptr;
};

// One VARIANT, cleared when it goes.
class Variant {
  public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v_); }
    VARIANT& get() { return v_; }

  private:
    VARIANT v_;
};

// 8-bit ANSI text as a new BSTR; false when the text is too long or memory runs out.
inline bool ToBstr(std::string_view text, Bstr& out) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(text.size());
    if (length == 0) {
        out.reset(SysAllocStringLen(L"", 0));
        return out.get() != nullptr;
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (wide <= 0) {
        return false;
    }
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (s == nullptr) {
        return false;
    }
    out.reset(s);
    return MultiByteToWideChar(CP_ACP, 0, text.data(), length, s, wide) == wide;
}

// A BSTR as 8-bit ANSI text; characters the code page lacks become its default character.
inline std::string FromBstr(BSTR s) {
    const UINT length = SysStringLen(s);
    if (length == 0 || length > static_cast<UINT>(INT_MAX)) {
        return {};
    }
    const int wide = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_ACP, 0, s, wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, s, wide, text.data(), bytes, nullptr, nullptr);
    return text;
}

// Text as a text VARIANT (VT_BSTR), the form in which load and save take a location.
inline bool ToTextVariant(std::string_view text, Variant& out) {
    Bstr path;
    if (!ToBstr(text, path)) {
        return false;
    }
    out.get().vt = VT_BSTR;
    out.get().bstrVal = path.release();
    return true;
}

}  // namespace platform::com
