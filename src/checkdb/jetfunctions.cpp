/*
 * Implements the SQL functions IsNull and Left as engine callbacks and registers both on one
 * connection; the && stops at the first failed registration, so Left is not added when IsNull
 * could not be.
 */
#include "jetfunctions.h"

#include <sqlite3.h>

namespace {

void isNull(sqlite3_context* context, int, sqlite3_value** arguments) {
    sqlite3_result_int(context, sqlite3_value_type(arguments[0]) == SQLITE_NULL ? 1 : 0);
}

// Byte length of the first n UTF-8 characters of text.
int utf8Prefix(const unsigned char* text, int bytes, sqlite3_int64 n) {
    // Counts a character at each byte that is not a continuation byte (10xxxxxx), e.g. "ab中" (5
    // bytes) with n = 2 gives 2 and with n = 3 gives 5; an n past the end gives all the bytes.
    int i = 0;
    while (i < bytes && n > 0) {
        ++i;
        while (i < bytes && (text[i] & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}

void left(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(arguments[1]);
    // A negative length raises an SQL error, so the statement calling Left fails instead of
    // returning an empty text.
    if (n < 0) {
        sqlite3_result_error(context, "Left: negative length", -1);
        return;
    }
    const unsigned char* text = sqlite3_value_text(arguments[0]);
    const int bytes = sqlite3_value_bytes(arguments[0]);
    // SQLITE_TRANSIENT makes the engine copy the prefix, since the bytes belong to the argument
    // value.
    sqlite3_result_text(context, reinterpret_cast<const char*>(text), utf8Prefix(text, bytes, n),
                        SQLITE_TRANSIENT);
}

} // namespace

bool registerJetFunctions(sqlite3* db) {
    // SQLITE_INNOCUOUS is what lets a schema's views and triggers call these functions on a
    // connection that does not trust its schema.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "IsNull", 1, flags, nullptr, isNull, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "Left", 2, flags, nullptr, left, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}
