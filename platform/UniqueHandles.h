#pragma once
#include <windows.h>
#include <objbase.h>

#include <utility>

// Owners for the handles the program opens, so that every way out of a function releases them.
template <typename Handle, typename Traits> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, Traits::Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_handle, Traits::Invalid()));
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    Handle Get() const { return m_handle; }
    bool IsValid() const { return m_handle != Traits::Invalid(); }
    explicit operator bool() const { return IsValid(); }
    Handle* Receive()
    {
        Reset();
        return &m_handle;
    }
    void Reset(Handle handle = Traits::Invalid())
    {
        if (IsValid())
            Traits::Close(m_handle);
        m_handle = handle;
    }
    Handle Release() { return std::exchange(m_handle, Traits::Invalid()); }

private:
    Handle m_handle = Traits::Invalid();
};

struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY key) { RegCloseKey(key); }
};
struct FileHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
// Processes, threads and other kernel objects whose functions answer null on failure.
struct KernelObjectTraits {
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { FindClose(handle); }
};
struct GdiBrushTraits {
    static HBRUSH Invalid() { return nullptr; }
    static void Close(HBRUSH brush) { DeleteObject(brush); }
};
struct GdiFontTraits {
    static HFONT Invalid() { return nullptr; }
    static void Close(HFONT font) { DeleteObject(font); }
};
struct LocalMemoryTraits {
    static HLOCAL Invalid() { return nullptr; }
    static void Close(HLOCAL memory) { LocalFree(memory); }
};
struct LibraryTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE module) { FreeLibrary(module); }
};
template <typename Interface> struct ComReleaseTraits {
    static Interface* Invalid() { return nullptr; }
    static void Close(Interface* object) { object->Release(); }
};

using UniqueRegKey = UniqueHandle<HKEY, RegKeyTraits>;
using UniqueFile = UniqueHandle<HANDLE, FileHandleTraits>;
using UniqueKernelObject = UniqueHandle<HANDLE, KernelObjectTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindHandleTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiBrushTraits>;
using UniqueFont = UniqueHandle<HFONT, GdiFontTraits>;
using UniqueLocalMemory = UniqueHandle<HLOCAL, LocalMemoryTraits>;
using UniqueLibrary = UniqueHandle<HMODULE, LibraryTraits>;
template <typename Interface> using ComReference = UniqueHandle<Interface*, ComReleaseTraits<Interface>>;

// COM for the current thread, for as long as the object lives.
class ComInitialization {
public:
    ComInitialization() : m_result(CoInitialize(nullptr)) {}
    ~ComInitialization()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

private:
    HRESULT m_result;
};
