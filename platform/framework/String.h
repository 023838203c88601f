/*
 * A thin string class over std::string in which a null char pointer counts as an empty string when
 * constructing, appending, joining or comparing. Overloads for const char* work on the pointer
 * directly, without building a temporary CString for it.
 */
#pragma once
// CString: an 8-bit string with the few operations the program uses.

#include <cstdarg>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const std::string& text) : m_text(text) {}

    // The pointer belongs to m_text: it holds only until the string is changed or destroyed.
    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }
    // Counts bytes, so a two-byte UTF-8 letter adds 2.
    int GetLength() const { return int(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const std::string& Str() const { return m_text; }

    // printf-style formatting; the program uses "%i".
    void Format(const char* format, ...);

    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(const char* other)
    {
        m_text += other ? other : "";
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    // A null pointer equals an empty string here, so this cannot tell the two apart.
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

private:
    std::string m_text;
};
