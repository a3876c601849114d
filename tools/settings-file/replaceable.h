// Whether the plug-in's save could replace a host profile now, found without writing anything:
// the checks the file replacement makes before it writes, for a dry run that predicts each refusal
// of the real one.
#pragma once

#include <string>

namespace settings_file {

// "" when a save could replace the existing file at path; otherwise why not, in the words the
// save gives: a folder, no regular file, a read-only file or disk, a folder in which no new file
// may be made, or (Windows) another program that holds the file against its replacement.
std::string WhyNotReplaceable(const std::string& path);

}  // namespace settings_file
