#include "core/QueuedCall.h"

std::mutex &QueuedCallOrder()
{
    static std::mutex Order;
    return Order;
}
