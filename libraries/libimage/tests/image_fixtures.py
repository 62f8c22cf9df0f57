# Writes the image fixtures of the decoder tests into the directory given
# as the first argument, each as <name>.<ext> beside <name>.exp: a line
# "<kind> <width> <height> <pages>" and, per page, one line of hex bytes:
#   gray  - the sample a pixel (high byte of 16-bit samples, raw value of
#           samples below 8 bits)
#   index - the palette index a pixel, then a line of the palette bytes
#   rgb   - red, green, blue a pixel as Pillow decodes them
# Prints "READY done" when done and waits for its input to close.
import io
import os
import struct
import sys
import zlib

try:
    from PIL import Image
except ImportError:
    sys.exit(3)

out = sys.argv[1]


def write(name, ext, data, kind, pages, size):
    with open(os.path.join(out, name + "." + ext), "wb") as f:
        f.write(data)
    with open(os.path.join(out, name + ".exp"), "w") as f:
        f.write("%s %d %d %d\n" % (kind, size[0], size[1], len(pages)))
        for page in pages:
            for line in page:
                f.write(bytes(line).hex() + "\n")


def reopen(data):
    return Image.open(io.BytesIO(data))


def saved(im, fmt, **kw):
    buf = io.BytesIO()
    im.save(buf, fmt, **kw)
    return buf.getvalue()


def pattern(w, h, f):
    return [f(x, y) for y in range(h) for x in range(w)]


def gray_fixture(name, im, fmt, shift=0, scale=1, **kw):
    data = saved(im, fmt, **kw)
    back = reopen(data)
    back.load()
    if back.mode in ("LA", "RGBA", "RGB"):
        back = back.getchannel(0)
    values = [((v >> shift) // scale) for v in back.getdata()]
    write(name, fmt.lower(), data, "gray", [[values]], back.size)


def rgb_fixture(name, data, size):
    back = reopen(data).convert("RGB")
    flat = [c for px in back.getdata() for c in px]
    write(name, name.split("-")[0], data, "rgb", [[flat]], size)


W, H = 37, 23
grad = lambda x, y: (x * 7 + y * 11) % 256

# PNG written by Pillow.
g = Image.new("L", (W, H)); g.putdata(pattern(W, H, grad))
gray_fixture("png-gray8", g, "PNG")
gray_fixture("png-gray1", g.point(lambda v: 255 if v > 127 else 0).convert("1"), "PNG", scale=255)
g16 = Image.new("I;16", (W, H)); g16.putdata(pattern(W, H, lambda x, y: grad(x, y) * 257 + x))
data = saved(g16, "PNG")
back = reopen(data)
write("png-gray16", "png", data, "gray", [[[v >> 8 for v in back.getdata()]]], back.size)
la = Image.merge("LA", (g, g.point(lambda v: 255 - v)))
gray_fixture("png-graya8", la, "PNG")
for bits in (1, 2, 4, 8):
    colors = 1 << bits
    p = Image.new("P", (W, H))
    p.putpalette([(i * 37 + c * 91) % 256 for i in range(colors) for c in range(3)])
    p.putdata(pattern(W, H, lambda x, y: (x + 3 * y) % colors))
    data = saved(p, "PNG", bits=bits)
    back = reopen(data)
    pal = back.getpalette()[: 3 * colors]
    write("png-palette%d" % bits, "png", data, "index", [[list(back.getdata()), pal]], back.size)
rgb = Image.new("RGB", (W, H)); rgb.putdata(pattern(W, H, lambda x, y: (grad(x, y), (x * 13) % 256, (y * 29) % 256)))
rgb_fixture("png-rgb", saved(rgb, "PNG"), rgb.size)
rgba = rgb.copy(); rgba.putalpha(g)
rgb_fixture("png-rgba", saved(rgba, "PNG"), rgb.size)


# PNG forms Pillow does not write, from raw scanlines.
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth, channels):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, n = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        n += depth
        if n == 8:
            out.append(acc); acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def raw_png(w, h, depth, ctype, channels, pixel, interlace=False):
    rows = []
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, h, dy):
                xs = list(range(x0, w, dx))
                if xs:
                    rows.append(b"\0" + pack_row([c for x in xs for c in pixel(x, y)], depth, channels))
    else:
        for y in range(h):
            rows.append(b"\0" + pack_row([c for x in range(w) for c in pixel(x, y)], depth, channels))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 1 if interlace else 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


for depth in (2, 4):
    data = raw_png(W, H, depth, 0, 1, lambda x, y: [(x + y) % (1 << depth)])
    back = reopen(data)
    write("png-gray%d" % depth, "png", data, "gray", [[[v // (255 // ((1 << depth) - 1)) for v in back.getdata()]]], back.size)
data = raw_png(W, H, 16, 2, 3, lambda x, y: [grad(x, y) * 257, x * 1000, y * 2000])
rgb_fixture("png-rgb16", data, (W, H))
data = raw_png(W, H, 16, 4, 2, lambda x, y: [grad(x, y) * 256 + 77, 65535 - x])
back = reopen(data)
write("png-graya16", "png", data, "gray", [[list(back.getchannel(0).getdata())]], back.size)
data = raw_png(W, H, 8, 2, 3, lambda x, y: [grad(x, y), (x * 13) % 256, (y * 29) % 256], interlace=True)
rgb_fixture("png-adam7rgb", data, (W, H))
data = raw_png(W, H, 8, 6, 4, lambda x, y: [grad(x, y), (x * 13) % 256, (y * 29) % 256, x], interlace=True)
rgb_fixture("png-adam7rgba", data, (W, H))
data = raw_png(W, H, 8, 0, 1, lambda x, y: [grad(x, y)], interlace=True)
back = reopen(data)
write("png-adam7gray", "png", data, "gray", [[list(back.getdata())]], back.size)


# GIF: frames compared through their colour tables.
def gif_fixture(name, frames, **kw):
    data = saved(frames[0], "GIF", save_all=True, append_images=frames[1:], optimize=False, **kw)
    back = reopen(data)
    pages = []
    for i in range(getattr(back, "n_frames", 1)):
        back.seek(i)
        pages.append([[c for px in back.convert("RGB").getdata() for c in px]])
    write(name, "gif", data, "rgb", pages, back.size)


GW, GH = 40, 24
def gif_frame(seed, corner):
    p = Image.new("P", (GW, GH))
    p.putpalette([(i * seed + c * 50) % 256 for i in range(256) for c in range(3)])
    p.putdata(pattern(GW, GH, lambda x, y: (x * 3 + y * 5 + seed) % 200))
    p.putpixel(corner, 250)
    return p
gif_fixture("gif-one", [gif_frame(7, (0, 0))], interlace=False)
gif_fixture("gif-interlaced", [gif_frame(7, (0, 0))], interlace=True)
gif_fixture("gif-frames", [gif_frame(7, (0, 0)), gif_frame(11, (GW - 1, GH - 1)), gif_frame(13, (0, 0))],
            interlace=False)


# JPEG.
def flat_blocks(w, h, colors):
    return lambda x, y: colors[((x // 8) + (y // 8) * 3) % len(colors)]


JW, JH = 48, 32
g = Image.new("L", (JW, JH)); g.putdata(pattern(JW, JH, flat_blocks(JW, JH, [16, 80, 144, 208, 240, 40])))
gray_fixture("jpeg-grayflat", g, "JPEG", quality=95)
# Bucket centres of the 3-3-2 palette: red/green 16 + 32 k, blue 32 + 64 k.
centres = [(16, 48, 32), (208, 112, 160), (80, 240, 224), (144, 176, 96), (240, 16, 32), (48, 208, 224)]
c = Image.new("RGB", (JW, JH)); c.putdata(pattern(JW, JH, flat_blocks(JW, JH, centres)))
rgb_fixture("jpeg-flat444", saved(c, "JPEG", quality=95, subsampling=0), c.size)
n = Image.new("RGB", (JW, JH)); n.putdata(pattern(JW, JH, lambda x, y: (x * 5, y * 7, (x + y) * 3)))
rgb_fixture("jpeg-rgb444", saved(n, "JPEG", quality=90, subsampling=0), n.size)
rgb_fixture("jpeg-rgb420", saved(n, "JPEG", quality=90, subsampling=2), n.size)
rgb_fixture("jpeg-progressive", saved(n, "JPEG", quality=90, progressive=True), n.size)
g2 = Image.new("L", (JW, JH)); g2.putdata(pattern(JW, JH, lambda x, y: (x * 5 + y * 3) % 256))
gray_fixture("jpeg-gray", g2, "JPEG", quality=90)
big = Image.new("RGB", (200, 160))
big.putdata(pattern(200, 160, lambda x, y: ((x * y) % 256, (x * 7 + y) % 256, (x ^ y) % 256)))
rgb_fixture("jpeg-big", saved(big, "JPEG", quality=90), big.size)
# Pillow stores CMYK inverted (Adobe), so libjpeg delivers 255 - v.
k = Image.new("CMYK", (JW, JH), (55, 55, 55, 127))
data = saved(k, "JPEG", quality=100, subsampling=0)
with open(os.path.join(out, "jpeg-cmyk.jpeg"), "wb") as f:
    f.write(data)

print("READY done", flush=True)
sys.stdin.read()
