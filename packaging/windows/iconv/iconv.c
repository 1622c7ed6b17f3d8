/* iconv over the Windows code page functions, one character at a time so that the positions and
 * errors are those POSIX gives: EILSEQ leaves the input at the bad sequence, EINVAL at an incomplete
 * one at the end, E2BIG at the first character that does not fit. UTF-8 and UTF-16 are converted
 * here; every other encoding goes through MultiByteToWideChar/WideCharToMultiByte. */
#include "iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* These values go through the same UINT fields as real code page numbers. iconv_open, sd_decode
   and sd_encode compare against them to pick the conversions written out here instead of a Windows
   call. */
enum { SD_UTF16LE = 1200, SD_UTF8 = 65001 };

/* Holds only the two code pages and nothing about a conversion under way. A character cut off at
   the end of one iconv call must therefore be passed in again, from its first byte, with the rest
   of it. */
struct sd_iconv {
    UINT from;
    UINT to;
};

static const struct {
    const char* name;
    UINT code_page;
} sd_names[] = {
    {"UCS-2LE", SD_UTF16LE},
    {"UTF-16LE", SD_UTF16LE},
    {"UTF-8", SD_UTF8},
    {"UTF8", SD_UTF8},
    {"CP936", 936},
    {"WINDOWS-936", 936},
    {"GBK", 936},
    {"CP950", 950},
    {"BIG-5", 950},
    {"BIG5", 950},
    {"CP932", 932},
    {"SHIFT-JIS", 932},
    {"SHIFT_JIS", 932},
    {"CP949", 949},
    {"CP437", 437},
    {"IBM437", 437},
    {"CP850", 850},
    {"IBM850", 850},
    {"ISO-8859-1", 28591},
    {"LATIN1", 28591},
};

/* Raises only a to upper case, so b must already be upper case, as the entries of sd_names are.
   The last test is true only when both strings end together, so "UTF" does not match "UTF-8". */
static int sd_same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? (char)(*a - 'a' + 'A') : *a;
        if (x != *b)
            return 0;
    }
    return *a == *b;
}

/* The names libmdb asks for, and WINDOWS-125x/CP125x by number. 0 when unknown. */
static UINT sd_code_page(const char* name) {
    size_t i;
    for (i = 0; i < sizeof sd_names / sizeof sd_names[0]; ++i)
        if (sd_same_name(name, sd_names[i].name))
            return sd_names[i].code_page;
    const char* digits = NULL;
    if (_strnicmp(name, "WINDOWS-", 8) == 0)
        digits = name + 8;
    else if (_strnicmp(name, "CP", 2) == 0)
        digits = name + 2;
    /* "cp1252" leaves "1252", which is in range and is returned. "CP1252X" fails because strtoul
       stops at the X, and "CP1200" because it is out of range. CP936 and the like are never judged
       here, since the table has already answered for them. */
    if (digits && *digits) {
        char* end;
        unsigned long n = strtoul(digits, &end, 10);
        if (*end == '\0' && n >= 1250 && n <= 1258)
            return (UINT)n;
    }
    return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    UINT to = sd_code_page(tocode), from = sd_code_page(fromcode);
    if (!to || !from || (to != SD_UTF8 && to != SD_UTF16LE && !IsValidCodePage(to)) ||
        (from != SD_UTF8 && from != SD_UTF16LE && !IsValidCodePage(from))) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    struct sd_iconv* cd = malloc(sizeof *cd);
    if (!cd) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    cd->from = from;
    cd->to = to;
    return cd;
}

int iconv_close(iconv_t cd) {
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return -1;
    }
    free(cd);
    return 0;
}

/* Reads one character from in[0..len) into units (1 or 2 UTF-16 units). Returns the bytes read,
 * or 0 with errno set. */
static size_t sd_decode(UINT from, const unsigned char* in, size_t len, WCHAR units[2], int* count) {
    if (from == SD_UTF16LE) {
        if (len < 2)
            return errno = EINVAL, 0;
        WCHAR u = (WCHAR)(in[0] | in[1] << 8);
        /* A low surrogate cannot begin a character. Taking it as a unit of its own would pass half
           a pair on to sd_encode. */
        if (u >= 0xDC00 && u <= 0xDFFF)
            return errno = EILSEQ, 0;
        units[0] = u;
        *count = 1;
        if (u < 0xD800 || u > 0xDBFF)
            return 2;
        if (len < 4)
            return errno = EINVAL, 0;
        WCHAR low = (WCHAR)(in[2] | in[3] << 8);
        if (low < 0xDC00 || low > 0xDFFF)
            return errno = EILSEQ, 0;
        units[1] = low;
        *count = 2;
        return 4;
    }
    if (from == SD_UTF8) {
        unsigned c = in[0];
        size_t n;
        unsigned long cp;
        /* The lead byte fixes the length n and gives cp its first bits. C0 and C1 could only begin
           overlong two-byte forms, and F5 upwards would exceed U+10FFFF, so they are refused along
           with stray continuation bytes. */
        if (c < 0x80)
            n = 1, cp = c;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, cp = c & 0x07;
        else
            return errno = EILSEQ, 0;
        size_t i;
        /* Bytes that are present are judged before the missing ones are noticed: E4 41 is EILSEQ
           although a third byte is absent, while E4 B8 alone is EINVAL and can be completed by
           more input. */
        for (i = 1; i < n; ++i) {
            if (i >= len)
                return errno = EINVAL, 0;
            if ((in[i] & 0xC0) != 0x80)
                return errno = EILSEQ, 0;
            cp = cp << 6 | (in[i] & 0x3F);
        }
        /* Refuses values a shorter form could hold, surrogates, and anything past U+10FFFF. E0 80
           80, for instance, decodes to 0, which is below 0x800. */
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return errno = EILSEQ, 0;
        if (cp < 0x10000) {
            units[0] = (WCHAR)cp;
            *count = 1;
        } else {
            /* Splits the 20 bits left after the subtraction into two halves. U+1F600 becomes
               0xF600, whose upper part 0x3D gives D83D and whose lower part 0x200 gives DE00. */
            cp -= 0x10000;
            units[0] = (WCHAR)(0xD800 + (cp >> 10));
            units[1] = (WCHAR)(0xDC00 + (cp & 0x3FF));
            *count = 2;
        }
        return n;
    }
    size_t n = IsDBCSLeadByteEx(from, in[0]) ? 2 : 1;
    if (n > len)
        return errno = EINVAL, 0;
    *count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, (const char*)in, (int)n, units, 2);
    if (*count <= 0)
        return errno = EILSEQ, 0;
    return n;
}

/* Writes units in the target encoding into out (at most 8 bytes). Returns the bytes, or 0 with
 * errno = EILSEQ when the target cannot hold the character. */
static size_t sd_encode(UINT to, const WCHAR* units, int count, unsigned char* out) {
    if (to == SD_UTF16LE) {
        int i;
        for (i = 0; i < count; ++i) {
            out[2 * i] = (unsigned char)(units[i] & 0xFF);
            out[2 * i + 1] = (unsigned char)(units[i] >> 8);
        }
        return (size_t)count * 2;
    }
    if (to == SD_UTF8) {
        unsigned long cp = units[0];
        /* Reverses the split made in sd_decode: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
           U+1F600. Without it the pair would come out as a single wrong three-byte sequence. */
        if (count == 2)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[1] - 0xDC00);
        if (cp < 0x80) {
            out[0] = (unsigned char)cp;
            return 1;
        }
        if (cp < 0x800) {
            out[0] = (unsigned char)(0xC0 | cp >> 6);
            out[1] = (unsigned char)(0x80 | (cp & 0x3F));
            return 2;
        }
        if (cp < 0x10000) {
            /* U+4E2D gives E4 B8 AD: the top four bits go into the lead byte and six more into
               each byte after it. */
            out[0] = (unsigned char)(0xE0 | cp >> 12);
            out[1] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
            out[2] = (unsigned char)(0x80 | (cp & 0x3F));
            return 3;
        }
        out[0] = (unsigned char)(0xF0 | cp >> 18);
        out[1] = (unsigned char)(0x80 | (cp >> 12 & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
        out[3] = (unsigned char)(0x80 | (cp & 0x3F));
        return 4;
    }
    BOOL lossy = FALSE;
    /* Without WC_NO_BEST_FIT_CHARS Windows may substitute a similar-looking character and leave
       lossy unset. With it, a character the code page lacks sets lossy and is reported as EILSEQ. */
    int n = WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, units, count, (char*)out, 8, NULL, &lossy);
    if (n <= 0 || lossy)
        return errno = EILSEQ, 0;
    return (size_t)n;
}

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return (size_t)-1;
    }
    /* No shift states: a reset has nothing to write. */
    if (!inbuf || !*inbuf)
        return 0;
    while (*inbytesleft > 0) {
        WCHAR units[2];
        int count = 0;
        size_t read = sd_decode(cd->from, (const unsigned char*)*inbuf, *inbytesleft, units, &count);
        if (!read)
            return (size_t)-1;
        /* The character is encoded into a local buffer first, so that its size is known before the
           caller's buffer is touched. The four caller values move together only after the copy, so
           each error return leaves them at the start of the character that failed. */
        unsigned char bytes[8];
        size_t written = sd_encode(cd->to, units, count, bytes);
        if (!written)
            return (size_t)-1;
        if (written > *outbytesleft) {
            errno = E2BIG;
            return (size_t)-1;
        }
        memcpy(*outbuf, bytes, written);
        *outbuf += written;
        *outbytesleft -= written;
        *inbuf += read;
        *inbytesleft -= read;
    }
    return 0;
}
