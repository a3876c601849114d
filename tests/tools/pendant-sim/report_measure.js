// Measures the session report as the browser lays it out and writes what it finds into the page,
// one finding a line, or "ok" when there is none: the page wider than the window, a picture or a
// label cut off at its edge, a label drawn smaller than 9 px, a label box over another, a trace or
// a label's line through a label, and the jogs drawn flat on the plot of their own. Pictures the
// style does not show at this width are passed over. The test puts this script into a copy of the
// report; the report itself runs none.
(() => {
  const found = [];
  const width = window.innerWidth;
  const page = document.documentElement;
  if (page.scrollWidth > width) {
    found.push(`the page is ${page.scrollWidth} px wide in a window of ${width} px`);
  }
  const slack = 0.5;
  const named = (el) => `'${el.textContent.trim().slice(0, 50)}'`;
  const overlap = (a, b) =>
    Math.min(a.right, b.right) - Math.max(a.left, b.left) > slack &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack;
  const within = (a, b) =>
    a.left >= b.left - slack && a.right <= b.right + slack &&
    a.top >= b.top - slack && a.bottom <= b.bottom + slack;
  // Whether the segment p-q passes through the inside of box r (Liang-Barsky clipping).
  const crosses = (p, q, r) => {
    const box = { left: r.left + slack, right: r.right - slack, top: r.top + slack, bottom: r.bottom - slack };
    let t0 = 0, t1 = 1;
    const dx = q.x - p.x, dy = q.y - p.y;
    const sides = [[-dx, p.x - box.left], [dx, box.right - p.x], [-dy, p.y - box.top], [dy, box.bottom - p.y]];
    for (const [d, room] of sides) {
      if (d === 0) {
        if (room < 0) return false;
      } else {
        const t = room / d;
        if (d < 0) t0 = Math.max(t0, t); else t1 = Math.min(t1, t);
        if (t0 > t1) return false;
      }
    }
    return true;
  };
  // The corners of a drawn line or trace, in the window's pixels.
  const corners = (el) => {
    const m = el.getScreenCTM();
    const raw = el.tagName === 'line'
      ? [[el.x1.baseVal.value, el.y1.baseVal.value], [el.x2.baseVal.value, el.y2.baseVal.value]]
      : Array.from(el.points, (p) => [p.x, p.y]);
    return raw.map(([x, y]) => new DOMPoint(x, y).matrixTransform(m));
  };
  const smallest = 9;
  for (const svg of document.querySelectorAll('svg')) {
    if (svg.getClientRects().length === 0) continue;
    const name = svg.id || svg.getAttribute('class');
    const frame = svg.getBoundingClientRect();
    if (frame.left < -slack || frame.right > width + slack) {
      found.push(`${name} is cut off at the window's edge (${frame.left}..${frame.right} of ${width})`);
    }
    const labels = Array.from(svg.querySelectorAll('text'), (t) => ({ t, r: t.getBoundingClientRect() }));
    const scale = svg.getScreenCTM().a;
    labels.forEach(({ t, r }) => {
      if (!within(r, frame)) found.push(`${name}: ${named(t)} runs out of the picture`);
      const size = parseFloat(getComputedStyle(t).fontSize) * scale;
      if (size < smallest) found.push(`${name}: ${named(t)} is drawn at ${size.toFixed(1)} px`);
    });
    for (let i = 0; i < labels.length; ++i) {
      for (let j = i + 1; j < labels.length; ++j) {
        if (overlap(labels[i].r, labels[j].r)) {
          found.push(`${name}: ${named(labels[i].t)} overlaps ${named(labels[j].t)}`);
        }
      }
    }
    for (const line of svg.querySelectorAll('polyline, line.mark, line.leader')) {
      const pts = corners(line);
      for (const { t, r } of labels) {
        for (let k = 1; k < pts.length; ++k) {
          if (crosses(pts[k - 1], pts[k], r)) {
            const what = line.dataset.series ? `the trace ${line.dataset.series}` : `a ${line.getAttribute('class')} line`;
            found.push(`${name}: ${what} runs through ${named(t)}`);
            break;
          }
        }
      }
    }
  }
  // The jogs at their own scale: the fastest jog's trace spans a third of its plot at least.
  const jog = Array.from(document.querySelectorAll('svg[id^="plot-jog"]')).find((s) => s.getClientRects().length > 0);
  if (jog) {
    const high = jog.querySelector('rect.frame').getBoundingClientRect().height;
    const tallest = Math.max(...Array.from(jog.querySelectorAll('polyline'), (t) => t.getBoundingClientRect().height));
    if (tallest < high / 3) found.push(`plot-jog: the jogs span ${tallest} px of ${high}`);
  }
  const out = document.createElement('pre');
  out.id = 'measured';
  out.textContent = found.length ? found.join('\n') : 'ok';
  document.body.append(out);
})();
