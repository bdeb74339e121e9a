"""Makes the quantification fixtures: three references of Lorentzian lines
(absorbance per unit amount, every 0.1 cm-1 over 2040..2240 cm-1) and a
measured spectrum of two of them (amounts 0.6 and 1.3, the third absent)
at 2 cm-1 with the medium Norton-Beer window, a stretch of 2e-4, a shift of
0.05 cm-1, a sloping baseline and noise at a peak signal-to-noise ratio of
about 1000. Run with the package on PYTHONPATH and the library built."""
import sys
from pathlib import Path

import numpy as np

import ftsdegrade as fd

HERE = Path(__file__).parent
x = np.round(np.arange(2040.0, 2240.0 + 1e-9, 0.1), 4)
rng = np.random.default_rng(29)


def lines(first, gap, count):
    y = np.zeros_like(x)
    for k in range(count):
        centre = first + gap * k + rng.uniform(-0.3, 0.3)
        half = rng.uniform(0.05, 0.15)
        y += rng.uniform(0.2, 0.6) / (1.0 + ((x - centre) / half) ** 2)
    return y


refs = [lines(2060.0, 3.7, 40), lines(2075.0, 5.3, 25), lines(2062.0, 4.4, 33)]
for name, y in zip(("gas_a", "gas_b", "gas_c"), refs):
    text = "wavenumber,absorbance\n" + "".join(f"{a:.1f},{b:.6g}\n" for a, b in zip(x, y))
    (HERE / f"{name}.csv").write_text(text)

mixture = 0.6 * refs[0] + 1.3 * refs[1]
measured_x = np.arange(2080.0, 2200.0, 0.5)
sigma = (measured_x - 0.05) / (1.0 + 2e-4)
d = fd.degrade(x, mixture, 2.0, "norton-beer-medium", at=sigma)
y = d.y + 0.01 + 2e-5 * (measured_x - 2140.0)
y += rng.normal(0.0, 1e-3 * y.max(), y.size)
(HERE / "measured.csv").write_text(
    "wavenumber,absorbance\n" + "".join(f"{a:.1f},{b:.6g}\n" for a, b in zip(measured_x, y)))
sys.exit(0)
