#pragma once

// Shared by the Windows implementations: paths as UTF-16, Win32 errors as errno values.
#include <QDir>
#include <QString>

#include <windows.h>

#include <string>

namespace sd::platform::windows {

inline std::wstring widePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The errno value closest to a Win32 error, so that callers test one set of codes.
int errnoFromWin32(DWORD error);
inline void setErrnoFromLastError() {
    errno = errnoFromWin32(::GetLastError());
}

} // namespace sd::platform::windows
