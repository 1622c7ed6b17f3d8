/*
 * Uses a named Win32 mutex as the mark of a running copy, kept from a successful acquire() until
 * the object is destroyed.
 */
#include "platform/SingleInstance.h"

#include <windows.h>

namespace sd::platform {

SingleInstance::SingleInstance(const QString& name) : m_name(name) {}

SingleInstance::~SingleInstance() {
    if (m_handle != kNone)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool SingleInstance::acquire() {
    if (m_handle != kNone)
        return true;
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, m_name.toStdWString().c_str());
    if (!mutex)
        return true; // proves nothing, as a lock file that cannot be opened
    // CreateMutexW returns a valid handle for an existing name too, so just the last error tells
    // them apart.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(mutex);
    return true;
}

} // namespace sd::platform
