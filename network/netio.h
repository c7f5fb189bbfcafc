// The netio socket library in one include.
#pragma once

#include "network/netio_address.h"
#include "network/netio_error.h"
#include "network/netio_group.h"
#include "network/netio_library.h"
#include "network/netio_socket.h"
#include "network/netio_thread.h"
