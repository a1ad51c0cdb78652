#include "tests/windows/WineFixture.h"
#include "platform/AccessibleNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The annotation service, recording each name given: Wine's own keeps none (SetHwndPropStr answers E_NOTIMPL),
// so this is where the names a screen reader would read on Windows can be seen.
class RecordingServices : public IAccPropServices {
public:
    struct Given {
        HWND window;
        DWORD object;
        DWORD child;
        GUID property;
        std::wstring text;
    };
    std::vector<Given> given;

    HRESULT WINAPI QueryInterface(REFIID id, void** object) override
    {
        *object = nullptr;
        return id == IID_IUnknown ? (AddRef(), *object = this, S_OK) : E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++m_references; }
    ULONG WINAPI Release() override { return --m_references; }
    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD idObject, DWORD idChild, MSAAPROPID idProp, LPCWSTR str) override
    {
        given.push_back({hwnd, idObject, idChild, idProp, str});
        return S_OK;
    }
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }

    ULONG References() const { return m_references; }

private:
    ULONG m_references = 1;
};

// PROPID_ACC_NAME as oleacc.h gives it: the property a screen reader reads as the control's name.
constexpr GUID kName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
} // namespace

// Each name is given as the name of the control's own client object, and the service is held only while the
// names live.
TEST(AccessibleNames, EachControlGetsItsNameAsItsClientObjectsName)
{
    HWND box = CreateWindowW(L"BUTTON", L"Select", WS_OVERLAPPEDWINDOW, 0, 0, 100, 40, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(box);
    RecordingServices services;
    {
        CAccessibleNames names(&services);
        EXPECT_TRUE(names.Name(box, L"Select Microsoft Flight Simulator X"));
        EXPECT_TRUE(names.Name(box, L"Select \u041f\u0440\u0435\u043f\u0430\u0440 3D"));
        EXPECT_FALSE(names.Name(nullptr, L"no control"));
        EXPECT_EQ(services.References(), 2u);
    }
    EXPECT_EQ(services.References(), 1u) << "released with the names";
    ASSERT_EQ(services.given.size(), 2u);
    for (const RecordingServices::Given& given : services.given) {
        EXPECT_EQ(given.window, box);
        EXPECT_EQ(given.object, static_cast<DWORD>(OBJID_CLIENT));
        EXPECT_EQ(given.child, static_cast<DWORD>(CHILDID_SELF));
        EXPECT_TRUE(IsEqualGUID(given.property, kName));
    }
    EXPECT_EQ(services.given[0].text, L"Select Microsoft Flight Simulator X");
    EXPECT_EQ(services.given[1].text, L"Select \u041f\u0440\u0435\u043f\u0430\u0440 3D");

    // The system's own service: where it keeps no names (Wine), the answer says so and the control keeps its text.
    CAccessibleNames system;
    const bool named = system.Name(box, L"Select FSX");
    IAccessible* accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
              S_OK);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name ? name : L""), named ? L"Select FSX" : L"Select");
    SysFreeString(name);
    accessible->Release();
    DestroyWindow(box);
}
