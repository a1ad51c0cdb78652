#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "checks/formats/LenientLoaderList.h"
#include "checks/formats/LoaderListDocument.h"
#include "probes/loaderlists/LoaderListBytes_win.h" // the bounds of the read: kLoaderListBlockSize, kLargestLoaderListBytes

// Reads a simulator's loader list (dll.xml or exe.xml) at any path length and parses it with Windows'
// XmlLite. When the file cannot be read (missing, locked, a folder, too large) or XmlLite cannot be
// loaded, readError says why and the document is empty; otherwise readError is empty and the document
// tells whether the XML is well-formed and what it lists.
//
// Without onAddon the document keeps every entry. With it, each entry goes to onAddon as it closes and the
// document's addons stay empty; when onAddon answers false the read ends at once with the document's
// stopped set (see LoaderListDocument). A file that fails to read part-way gives readError as above, after
// onAddon has had the entries before that point.
//
// The bytes are decoded here, not by XmlLite, which refuses "Windows-1252" on some systems: as UTF-16
// after a UTF-16 byte-order mark, as UTF-8 after a UTF-8 one or under encoding="utf-8", else as
// Windows-1252. Lines and columns are those of the file, in characters. No DTD is processed, so a
// file cannot make the reader expand entities. A text that stops short (cut, or at a NUL) fails at
// its end with MX_E_INPUTEND (WC_E_XMLCHARACTER for the NUL) unless the reader found a fault before.
//
// XmlLite is never handed more than 64 KiB (UTF-16 units of the file) of a run of text or a CDATA section, nor
// more than 16 KiB of a comment, a processing instruction or a tag: past that the rest of the node's inside is
// left out (Wine's reader dies on a comment of 196,608 characters, whatever they are). A cut keeps the node's end
// markup and falls where what is kept stays well-formed, so the document reads the same but for the cut parts:
// an entry's field longer than any Windows path keeps its first 64 KiB, and a fault inside a part cut away is
// not seen. Lines and columns, of entries and faults, are the file's whatever was cut before them. Elements
// nested 256 deep are a fault (SC_E_MAXELEMENTDEPTH) right after the 256th start tag.
//
// A hardware fault inside XmlLite ends the read, not the program: readError says XmlLite failed, with the
// exception and the last place it had reached, and the document is empty (onAddon has had the entries before).
LoaderListDocument ReadLoaderListXml(const std::wstring& path, std::wstring& readError,
                                     const LoaderListAddonSink& onAddon = {});

// Reads a loader list that the strict reading found not well-formed again, leniently (LenientLoaderListReader),
// over the same text: decoded as the strict reading decodes it, and ending at a NUL as it does (a text cut
// there is not certain to be recovered whole). Each entry goes to onAddon as it ends. When the file cannot be
// read, readError says why and the recovery is empty.
LoaderListRecovery ReadLoaderListLeniently(const std::wstring& path, std::wstring& readError,
                                           const RecoveredAddonSink& onAddon);

// One field of a loader list as XmlLite gives it: the entry it belongs to (counted from 1; 0 for the document's
// own fields), its element's name and its whole text.
struct XmlLiteField {
    size_t entry = 0;
    std::wstring element;
    std::wstring text;
};

// Every field of a loader list, read by XmlLite from the file's bytes with its own detection of their encoding, as
// the simulator's kind of reader reads them; entries counts the entries. False, with error saying why, when the
// bytes are not a well-formed list of entries and fields. Wine's XmlLite refuses the declaration
// encoding="Windows-1252" whatever follows it; bytes that declare it are read as ReadLoaderListXml reads them,
// decoded here with the declaration's encoding blanked; nor does it know big-endian UTF-16, whose bytes are swapped
// for it.
bool ReadLoaderListFields(std::string_view bytes, std::vector<XmlLiteField>& fields, size_t& entries,
                          std::wstring& error);
