/* A small iconv for libmdb on Windows, where MinGW's msvcrt has none: the encodings of Jet names
 * (UTF-16LE for Jet 4, the database's code page for Jet 3) to and from UTF-8. */
#ifndef SD_ICONV_H
#define SD_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sd_iconv* iconv_t;

iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
