#include "platform/AccessibleNames.h"

namespace {
// The annotation service's identifiers, as oleacc.h gives them, defined here rather than linked from
// oleacc's import library: the program maps oleacc only when a name is first given.
constexpr CLSID kAccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kNameProperty = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
} // namespace

bool CAccessibleNames::Name(HWND control, const std::wstring& name)
{
    if (!m_com)
        m_com.emplace();
    if (!m_services &&
        FAILED(late::CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                                      reinterpret_cast<void**>(m_services.Receive()))))
        return false;
    return control && SUCCEEDED(m_services.Get()->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                                 CHILDID_SELF, kNameProperty, name.c_str()));
}
