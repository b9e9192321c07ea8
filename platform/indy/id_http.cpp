#include "platform/indy/id_http.h"
