/*
 * Plain setters over two strings and a colour number, none of which is checked, plus a key text
 * that joins all three fields.
 */
#include "geometry/Material.h"

#include "system/NumberText.h"

bool Material::Clear()
{
    m_name.clear();
    m_texture.clear();
    m_color = -1;
    return true;
}

bool Material::SetName(const wchar_t* name)
{
    // A std::wstring must not be assigned from a null pointer, so null becomes an empty text
    // first.
    m_name = name ? name : L"";
    return true;
}

bool Material::SetName(const std::wstring& name)
{
    if (&name != &m_name)
        m_name = name;
    return true;
}

bool Material::SetTexture(const wchar_t* texture)
{
    m_texture = texture ? texture : L"";
    return true;
}

bool Material::SetTexture(const std::wstring& texture)
{
    if (&texture != &m_texture)
        m_texture = texture;
    return true;
}

bool Material::SetColor(int color)
{
    m_color = color;
    return true;
}

bool Material::Copy(const Material& other)
{
    if (this != &other)
        *this = other;
    return true;
}

std::wstring Material::KeyText() const
{
    return m_name + L"\t" + IntToWStrPad0(m_color, 16, 8) + L"\t" + m_texture;
}
