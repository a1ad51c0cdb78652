#include "probes/loaderlists/LongNodeCutter.h"

#include <algorithm>
#include <utility>

namespace {

// No reference that XmlLite takes (&amp;, &#x10FFFF;) is longer than this: a longer run after an '&' is none,
// and may be cut.
constexpr unsigned kLongestReference = 32;
} // namespace

void LongNodeCutter::Take(std::wstring_view piece, std::wstring& kept)
{
    kept.clear();
    m_piece = piece;
    m_pieceCounted = 0;
    m_keptCounted = 0;
    for (m_at = 0; m_at < piece.size(); ++m_at)
        Step(piece[m_at], kept);
    m_fileCounter.Take(piece.substr(m_pieceCounted));
    m_keptCounter.Take(std::wstring_view(kept).substr(m_keptCounted));
}

TextPosition LongNodeCutter::InFile(TextPosition read) const
{
    const auto after =
        std::upper_bound(m_anchors.begin(), m_anchors.end(), read, [](const TextPosition& place, const Anchor& anchor) {
            return place.line < anchor.read.line ||
                   (place.line == anchor.read.line && place.column < anchor.read.column);
        });
    if (after == m_anchors.begin())
        return read;
    const Anchor& anchor = *(after - 1);
    if (read.line == anchor.read.line)
        return {anchor.file.line, anchor.file.column + (read.column - anchor.read.column)};
    return {anchor.file.line + (read.line - anchor.read.line), read.column};
}

void LongNodeCutter::Step(wchar_t c, std::wstring& kept)
{
    ++m_length;
    switch (m_node) {
    case Node::Text:
        if (c == L'<') {
            if (m_cutting)
                PlaceAnchor(m_at, kept);
            Begin(Node::Opening);
            m_length = 1;
            kept += c;
        } else {
            const bool inReference = ContinuesReference(c);
            KeepUnlessCut(c, !inReference, kept);
        }
        break;
    case Node::Opening:
        if (c == L'!') {
            m_node = Node::Bang;
        } else if (c == L'?') {
            m_node = Node::ProcessingInstruction;
            m_previous = 0;
        } else {
            BeginTag();
            TakeInTag(c, kept);
            break;
        }
        kept += c;
        break;
    case Node::Bang:
    case Node::BangDash:
    case Node::CdataOpening:
        if (m_node == Node::Bang && c == L'-') {
            m_node = Node::BangDash;
        } else if (m_node == Node::BangDash && c == L'-') {
            m_node = Node::Comment;
            m_endRun = 0;
            m_previous = 0;
        } else if (m_node == Node::Bang && c == L'[') {
            m_node = Node::CdataOpening;
            m_matched = 0;
        } else if (m_node == Node::CdataOpening && c == L"CDATA["[m_matched]) {
            if (++m_matched == 6) {
                m_node = Node::Cdata;
                m_endRun = 0;
            }
        } else {
            BeginTag(); // <!DOCTYPE and the like, which the reader refuses anyway
            TakeInTag(c, kept);
            break;
        }
        kept += c;
        break;
    case Node::Comment:
        // A cut never falls right after a kept '-', which would make "--" with the "-->" that ends the cut.
        if (c == L'>' && m_endRun >= 2) {
            End(c, L"-->", kept);
        } else {
            m_endRun = c == L'-' ? m_endRun + 1 : 0;
            if (KeepUnlessCut(c, m_previous != L'-', kept))
                m_previous = c;
        }
        break;
    case Node::ProcessingInstruction:
        if (c == L'>' && m_previous == L'?') {
            End(c, L"?>", kept);
        } else {
            m_previous = c;
            KeepUnlessCut(c, true, kept);
        }
        break;
    case Node::Cdata:
        if (c == L'>' && m_endRun >= 2) {
            End(c, L"]]>", kept);
        } else {
            m_endRun = c == L']' ? m_endRun + 1 : 0;
            KeepUnlessCut(c, true, kept);
        }
        break;
    case Node::Tag:
        TakeInTag(c, kept);
        break;
    }
}

void LongNodeCutter::BeginTag()
{
    m_node = Node::Tag;
    m_quote = 0;
    m_afterValue = false;
    m_slash = false;
    m_closeCutValue = false;
}

// A tag, from its name on: names, '=', spaces and quoted values, to the '>' outside a value.
void LongNodeCutter::TakeInTag(wchar_t c, std::wstring& kept)
{
    if (m_quote != 0) {
        if (c == m_quote) {
            m_quote = 0;
            m_afterValue = true;
            if (!m_cutting || m_closeCutValue)
                kept += c;
            m_closeCutValue = false;
        } else {
            const bool inReference = ContinuesReference(c);
            KeepUnlessCut(c, !inReference, kept);
        }
        return;
    }
    const bool afterValue = std::exchange(m_afterValue, false);
    const bool afterSlash = std::exchange(m_slash, c == L'/');
    if (c == L'>') {
        End(c, afterSlash ? L"/>" : L">", kept);
        return;
    }
    KeepUnlessCut(c, afterValue && c != L'/', kept);
    if (c == L'"' || c == L'\'') {
        m_quote = c;
        m_reference = 0;
    }
}

// Follows a reference (&amp; &#38;) through a text or a value: whether c continues one begun before it.
bool LongNodeCutter::ContinuesReference(wchar_t c)
{
    const bool inside = m_reference != 0 && m_reference < kLongestReference;
    if (c == L'&')
        m_reference = 1;
    else if (m_reference != 0)
        m_reference = c == L';' ? 0 : m_reference + 1;
    return inside;
}

// Keeps c unless the node is cut from here on: once it is longer than the limit, the cut starts at the first
// character where canCut says the kept part stays whole. True when c was kept.
bool LongNodeCutter::KeepUnlessCut(wchar_t c, bool canCut, std::wstring& kept)
{
    const unsigned longest =
        m_node == Node::Text || m_node == Node::Cdata ? kLongestTextForXmlLite : kLongestMarkupForXmlLite;
    if (!m_cutting && m_length > longest && canCut && !(c >= 0xDC00 && c <= 0xDFFF)) {
        m_cutting = true;
        m_closeCutValue = m_node == Node::Tag && m_quote != 0;
    }
    if (!m_cutting)
        kept += c;
    return !m_cutting;
}

// The node ends with c: a cut one with its whole end markup, and the anchor after it.
void LongNodeCutter::End(wchar_t c, const wchar_t* endMarkup, std::wstring& kept)
{
    if (m_cutting) {
        kept += endMarkup;
        PlaceAnchor(m_at + 1, kept);
    } else {
        kept += c;
    }
    Begin(Node::Text);
}

void LongNodeCutter::Begin(Node node)
{
    m_node = node;
    m_length = 0;
    m_cutting = false;
    m_reference = 0;
}

// Both texts are counted up to here: the piece's first `pieceEnd` characters and all that is kept so far.
void LongNodeCutter::PlaceAnchor(size_t pieceEnd, const std::wstring& kept)
{
    m_fileCounter.Take(m_piece.substr(m_pieceCounted, pieceEnd - m_pieceCounted));
    m_pieceCounted = pieceEnd;
    m_keptCounter.Take(std::wstring_view(kept).substr(m_keptCounted));
    m_keptCounted = kept.size();
    m_anchors.push_back({m_keptCounter.End(), m_fileCounter.End()});
}
