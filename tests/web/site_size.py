#!/usr/bin/env python3
"""The page's size as a visitor downloads it: every file of the site but the images the web
app manifest names (the code and the page: HTML, JavaScript, WebAssembly, the manifest, the
worker, the favicon), compressed with gzip -9, within BUDGET; each image the manifest names
within IMAGE_BUDGET as it is.
    site_size.py SITE_DIR
"""

import gzip
import json
import sys
from pathlib import Path

BUDGET = 120_000
IMAGE_BUDGET = 30_000


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    site = Path(argv[1])
    manifest = json.loads((site / 'manifest.webmanifest').read_text())
    images = {image['src'] for image in manifest['icons'] + manifest.get('screenshots', [])}
    errors = []
    total = 0
    for path in sorted(p for p in site.rglob('*') if p.is_file()):
        name = path.relative_to(site).as_posix()
        data = path.read_bytes()
        if name in images:
            print(f'{name}: {len(data)} bytes (an image of the manifest)')
            if len(data) >= IMAGE_BUDGET:
                errors.append(f'{name} holds {len(data)} bytes, not under {IMAGE_BUDGET}')
            continue
        packed = len(gzip.compress(data, compresslevel=9, mtime=0))
        total += packed
        print(f'{name}: {len(data)} bytes, {packed} compressed')
    missing = [name for name in images if not (site / name).is_file()]
    errors += [f'the manifest names {name}, which the site lacks' for name in missing]
    print(f'code and page: {total} bytes compressed (gzip -9), budget {BUDGET}')
    if total >= BUDGET:
        errors.append(f'the code and page take {total} bytes compressed, not under {BUDGET}')
    for error in errors:
        print(f'FAIL: {error}', file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
