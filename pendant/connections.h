/* The hardware connections through which the pendant's six lines reach the host: one row each,
 * numbered from 0 as HARDWARE_CONNECTION stores them.
 *
 *   ROW(number, name, width of its choice in the connection dialog in dialog units,
 *       port and pin of the line that carries bit 0 of the code, ..., of bit 5)
 *
 * Read by the C++ code (the decoder's line set-up, the connection dialog's choices, every host of
 * our own) and, through the dialog template file, by the resource compiler of the Windows library;
 * so the rows are a preprocessor list and the C++ table stands where the resource compiler does
 * not look.
 */
#ifndef ZDL_PENDANT_CONNECTIONS_H
#define ZDL_PENDANT_CONNECTIONS_H

/* clang-format off */
#define ZDL_CONNECTIONS(ROW)                                         \
    ROW(0, "RX4400 (A series only)", 91,                             \
        1, 11,   2, 10,   2, 8,   1, 12,   1, 13,   1, 15)           \
    ROW(1, "RX4400-B series, Tandem Rack, Link2 Board", 154,         \
        2, 13,   2, 10,   2, 9,   2, 15,   2, 11,   2, 12)
/* clang-format on */

/* The number of connections, as an expression the resource compiler evaluates too. */
#define ZDL_CONNECTION_ONE(...) 1 +
#define ZDL_CONNECTION_COUNT (ZDL_CONNECTIONS(ZDL_CONNECTION_ONE) 0)

#ifdef __cplusplus
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/records.h"

namespace pendant {

// The port and pin that carry one bit of the pendant code.
struct InputLine {
    std::uint8_t port;
    std::uint8_t pin;
};

struct Connection {
    std::int32_t number;
    std::string_view name;
    // Line k carries bit k, in the host's input entry k.
    std::array<InputLine, host::records::engine::kInputEntryCount> lines;
};

// clang-format off
#define ZDL_CONNECTION_ENTRY(number, name, width, p0, n0, p1, n1, p2, n2, p3, n3, p4, n4, p5, n5) \
    {number, name, {{{p0, n0}, {p1, n1}, {p2, n2}, {p3, n3}, {p4, n4}, {p5, n5}}}},
inline constexpr Connection kConnections[] = {ZDL_CONNECTIONS(ZDL_CONNECTION_ENTRY)};
#undef ZDL_CONNECTION_ENTRY
// clang-format on

inline constexpr int kConnectionCount = ZDL_CONNECTION_COUNT;

constexpr bool NumberedInOrder() {
    for (int i = 0; i < kConnectionCount; ++i) {
        if (kConnections[i].number != i) {
            return false;
        }
    }
    return true;
}
static_assert(NumberedInOrder(), "connections are numbered 0, 1, ... in the order of their rows");

}  // namespace pendant
#endif

#endif /* ZDL_PENDANT_CONNECTIONS_H */
