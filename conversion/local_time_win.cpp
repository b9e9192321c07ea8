/*
 * Reads the Windows local clock and copies its six fields, without milliseconds, into a
 * LocalDateTime.
 */
#include <windows.h>

#include "conversion/service_exchange.h"

namespace conversion {

LocalDateTime CurrentLocalDateTime() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace conversion
