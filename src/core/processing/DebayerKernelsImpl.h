// The loops of DebayerKernels.h, included by each per-instruction-set file
// inside an unnamed namespace (so that each build keeps its own copies). No
// include guard: this file is meant to be included once per build.

// floor((a + b) / 2) without leaving 16 bits.
[[gnu::always_inline]] inline std::uint16_t HalfSum(std::uint16_t a, std::uint16_t b) {
    return std::uint16_t((a & b) + ((a ^ b) >> 1));
}

// floor((a + b + c + d) / 4) without leaving 16 bits: with s = floor((a + b) / 2)
// and t = floor((c + d) / 2), the sum is 2s + 2t plus the two dropped low
// bits; the quarter is floor((s + t + both dropped bits set) / 2), as one
// dropped bit alone never reaches the next whole number.
[[gnu::always_inline]] inline std::uint16_t QuarterSum(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                                      std::uint16_t d) {
    const std::uint16_t s = HalfSum(a, b), t = HalfSum(c, d);
    const std::uint16_t carry = std::uint16_t((a ^ b) & (c ^ d) & (s ^ t) & 1);
    return std::uint16_t(HalfSum(s, t) + carry);
}

void Interior(const std::uint16_t* __restrict up, const std::uint16_t* __restrict c,
              const std::uint16_t* __restrict dn, std::size_t w, std::size_t xParity, std::uint16_t* __restrict xo,
              std::uint16_t* __restrict go, std::uint16_t* __restrict oo) {
    for (std::size_t x = 1; x + 1 < w; ++x) {
        const std::uint16_t l = c[x - 1], r = c[x + 1], m = c[x], u = up[x], d = dn[x];
        // All ones at a non-green site, else 0: a select without a branch.
        const std::uint16_t isX = std::uint16_t(((x ^ xParity) & 1) - 1);
        const std::uint16_t notX = std::uint16_t(~isX);
        xo[x] = std::uint16_t((m & isX) | (HalfSum(l, r) & notX));
        go[x] = std::uint16_t((QuarterSum(l, r, u, d) & isX) | (m & notX));
        oo[x] = std::uint16_t((QuarterSum(up[x - 1], up[x + 1], dn[x - 1], dn[x + 1]) & isX) | (HalfSum(u, d) & notX));
    }
}

void Map(const std::uint16_t* __restrict r, const std::uint16_t* __restrict g, const std::uint16_t* __restrict b,
         std::size_t pairs, const ChannelTables& t, std::uint32_t* __restrict out, DebayerCounts& counts) {
    // Table lookups one by one: 32-bit gathers of the bytes measured slower
    // than scalar loads, and the increments are scalar anyway.
    const std::uint8_t* __restrict tr = t.R;
    const std::uint8_t* __restrict tg = t.G;
    const std::uint8_t* __restrict tb = t.B;
    std::uint32_t* __restrict even = counts.Bins[0];
    std::uint32_t* __restrict odd = counts.Bins[1];
    for (std::size_t x = 0; x < 2 * pairs; x += 2) {
        const std::uint32_t r0 = tr[r[x]], g0 = tg[g[x]], b0 = tb[b[x]];
        const std::uint32_t r1 = tr[r[x + 1]], g1 = tg[g[x + 1]], b1 = tb[b[x + 1]];
        out[x] = b0 | (g0 << 8) | (r0 << 16);
        out[x + 1] = b1 | (g1 << 8) | (r1 << 16);
        ++even[r0];
        ++even[256 + g0];
        ++even[512 + b0];
        ++odd[r1];
        ++odd[256 + g1];
        ++odd[512 + b1];
    }
}
