#pragma once

#include <QString>

namespace sd {

// The stored form of operator passwords: "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>",
// PBKDF2-HMAC-SHA-256 over the UTF-8 bytes of the password with A–Z folded to a–z.
inline constexpr int kPasswordIterations = 120000;

QString HashOperatorPassword(const QString& password);
bool isPasswordHash(const QString& stored);
// Hash form: the typed text is derived with the stored salt and count (case never matters).
// Plain or empty stored text: compared with or without case as asked.
bool CheckOperatorPassword(const QString& stored, const QString& typed, bool caseMatters);

} // namespace sd
