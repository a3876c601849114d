// How the XML document reads a host's profile with pugixml, in both builds: the parse that keeps
// everything the host wrote, the shape a file must have to be taken as a profile, and the one
// parse that checks a file just written before it replaces the profile.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/xml_encoding.h"

namespace xml::parse {

// Parsing keeps everything the host wrote: no end-of-line conversion, no reference decoding, no
// attribute white-space conversion, white-space-only text kept. Fragment mode keeps the white
// space around the root element too; the shape of the document is checked after the parse.
inline constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
    pugi::parse_pi | pugi::parse_ws_pcdata | pugi::parse_fragment;

// New elements are written exactly as they are held: no indentation, no added declaration,
// texts not escaped (they are held escaped already).
inline constexpr unsigned kSaveOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// Parses a whole profile file into doc. encoding gets the file's encoding; when that is not
// UTF-8, converted gets the file's text in UTF-8, from which the tree was parsed (element offsets
// are offsets in it). False when the bytes are no profile the document can keep: they do not
// parse, hold no element or more than one, hold a comment XML does not allow, or are not exactly
// text in their own encoding (so that they could not be written back the same).
bool ParseProfile(std::string_view raw, pugi::xml_document& doc, encoding::Encoding& encoding,
                  std::string& converted);

// Whether the size bytes at text, a file just written in encoding, parse as a profile: one parse
// (a UTF-8 file's in place, which overwrites them).
bool ParsesAsProfile(char* text, std::size_t size, encoding::Encoding encoding);

// The next node after node in document order, staying inside the subtree of top.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node top);

}  // namespace xml::parse
