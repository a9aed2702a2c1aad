"""SVG charts for the benchmark, written as text (no plotting package):
horizontal bars for the contenders, and lines over a logarithmic axis for
the sweep over n. The output holds no date or random id, so that a chart
changes only when its figures do."""
import math
from xml.sax.saxutils import escape

FONT = 'font-family="sans-serif" font-size="11"'
COLOURS = ["#4c72b0", "#dd8452", "#55a868", "#c44e52", "#8172b3"]


def _svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n<rect width="100%" height="100%" fill="white"/>\n'
            + "\n".join(body) + "\n</svg>\n")


def _text(x, y, text, anchor="start", extra=""):
    return f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}" {FONT} {extra}>{escape(text)}</text>'


def bars(panels, names):
    """panels: [(title, {name: value}, format)], one bar chart each, side by side."""
    label_w, panel_w, row_h, top = 90, 300, 22, 30
    height = top + row_h * len(names) + 30
    body = []
    for p, (title, values, fmt) in enumerate(panels):
        x0 = label_w + p * (panel_w + 40)
        top_value = max(values.get(n, 0) for n in names) or 1
        body.append(_text(x0, 16, title, extra='font-weight="bold"'))
        for i, name in enumerate(names):
            y = top + i * row_h
            if p == 0:
                body.append(_text(label_w - 6, y + 14, name, "end"))
            if name not in values:
                continue
            w = (panel_w - 60) * values[name] / top_value
            body.append(f'<rect x="{x0}" y="{y + 3}" width="{w:.1f}" height="{row_h - 6}" '
                        f'fill="{COLOURS[p % len(COLOURS)]}"/>')
            body.append(_text(x0 + w + 4, y + 14, fmt.format(values[name])))
    return _svg(label_w + len(panels) * (panel_w + 40), height, body)


def lines(title, x_label, y_label, series):
    """series: {name: [(x, y)]}, both axes logarithmic."""
    w, h, left, right, top, bottom = 640, 380, 70, 110, 30, 50
    points = [pt for s in series.values() for pt in s]
    xs = [math.log10(x) for x, _ in points]
    ys = [math.log10(y) for _, y in points]
    x_lo, x_hi = math.floor(min(xs)), math.ceil(max(xs))
    y_lo, y_hi = math.floor(min(ys)), math.ceil(max(ys))

    def px(x):
        return left + (w - left - right) * (math.log10(x) - x_lo) / max(x_hi - x_lo, 1)

    def py(y):
        return h - bottom - (h - top - bottom) * (math.log10(y) - y_lo) / max(y_hi - y_lo, 1)

    body = [_text(left, 18, title, extra='font-weight="bold"')]
    for e in range(x_lo, x_hi + 1):
        x = px(10 ** e)
        body.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{h - bottom}" stroke="#ddd"/>')
        body.append(_text(x, h - bottom + 16, f"{10 ** e:,}", "middle"))
    for e in range(y_lo, y_hi + 1):
        y = py(10 ** e)
        body.append(f'<line x1="{left}" y1="{y:.1f}" x2="{w - right}" y2="{y:.1f}" stroke="#ddd"/>')
        body.append(_text(left - 6, y + 4, f"{10 ** e:g}", "end"))
    body.append(_text((left + w - right) / 2, h - 12, x_label, "middle"))
    body.append(_text(14, (top + h - bottom) / 2, y_label, "middle",
                      f'transform="rotate(-90 14 {(top + h - bottom) / 2:.1f})"'))
    for i, (name, pts) in enumerate(series.items()):
        colour = COLOURS[i % len(COLOURS)]
        path = " ".join(f"{px(x):.1f},{py(y):.1f}" for x, y in pts)
        body.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for x, y in pts:
            body.append(f'<circle cx="{px(x):.1f}" cy="{py(y):.1f}" r="3" fill="{colour}"/>')
        body.append(_text(w - right + 8, top + 16 * (i + 1), name, extra=f'fill="{colour}"'))
    return _svg(w, h, body)
