#pragma once

// The German texts of the file errors, as the error box shows them (it adds the full stop).
namespace file_error_texts {

inline constexpr char kFileNotFound[] = "Datei nicht gefunden";
inline constexpr char kPathNotFound[] = "Ungültiger Dateiname";
inline constexpr char kTooManyOpenFiles[] = "Zu viele geöffnete Dateien";
inline constexpr char kAccessDenied[] = "Dateizugriff verweigert";
inline constexpr char kReadPastEnd[] = "Versuch hinter dem Dateiende zu lesen";
inline constexpr char kDiskFull[] = "Zu wenig Speicherplatz";
// Followed by the error number.
inline constexpr char kIoErrorPrefix[] = "E/A-Fehler ";

}  // namespace file_error_texts
