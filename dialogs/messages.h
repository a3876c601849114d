// Every message box the plug-in shows the operator, in one table: the texts here and nowhere
// else. The operator's guide lists each of them with what to do (docs/operator-guide.md,
// "Messages"), and so the reasons a profile could not be written (the lower-case sentences of
// platform/ and profile/); the test Guide.MessagesAreTheProducts reads this file, those sources
// and the guide and holds them to each other, so a text is changed here and in the guide
// together. Each text is one constant: a string literal, or adjacent ones.
#pragma once

#include <string>
#include <string_view>

namespace dialogs::messages {

// The host asked for the settings, or for the configuration dialog, before it started the
// plug-in.
inline constexpr const char* kNoController =
    "Cannot load Zandrel MPG commands, object not created yet!";

// Windows' sockets library could not be started when the host loaded the library.
inline constexpr const char* kSocketsFailed =
    "Windows sockets 1.1 could not be started. The pendant plug-in is not loaded.";

// Settings confirmed with OK that did not reach the profile: {file} is the profile's path,
// {reason} why it could not be written, in the words of the profile's store.
inline constexpr const char* kSettingsNotSaved =
    "Cannot save the Zandrel VRK-420 pendant settings in the profile \"{file}\": {reason}.\n"
    "The new settings stay in effect until the host closes.";

// A diagnostics file of the pendant test that could not be written: {file} is the path the
// operator chose, {reason} why, in the file layer's words.
inline constexpr const char* kDiagnosticsNotSaved =
    "Cannot save the diagnostics file \"{file}\": {reason}.";

// Texts the operator does not see: the guide says so, and why.
namespace not_shown {
// The answer of the configuration dialog's Reset/Estop button. The dialog's template greys that
// button, so it is never clicked; the text stays the button's answer should it ever be enabled.
inline constexpr const char* kResetEstopOnly = "This button is reserved for Reset/Estop only!";
}  // namespace not_shown

// A text of this table with its {file} and {reason} fields filled in.
inline std::string WithFileAndReason(std::string_view text, std::string_view file,
                                     std::string_view reason) {
    const std::string_view fileField = "{file}";
    const std::string_view reasonField = "{reason}";
    const std::size_t atFile = text.find(fileField);
    const std::size_t atReason = text.find(reasonField);
    std::string filled;
    filled.append(text.substr(0, atFile));
    filled.append(file);
    filled.append(text.substr(atFile + fileField.size(), atReason - atFile - fileField.size()));
    filled.append(reason);
    filled.append(text.substr(atReason + reasonField.size()));
    return filled;
}

inline std::string SettingsNotSaved(std::string_view file, std::string_view reason) {
    return WithFileAndReason(kSettingsNotSaved, file, reason);
}

inline std::string DiagnosticsNotSaved(std::string_view file, std::string_view reason) {
    return WithFileAndReason(kDiagnosticsNotSaved, file, reason);
}

}  // namespace dialogs::messages
