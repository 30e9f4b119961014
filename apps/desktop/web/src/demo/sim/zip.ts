// A zip archive of stored (uncompressed) entries: enough for a workbook.

const CRC_TABLE = Array.from({ length: 256 }, (_v, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (const b of bytes) crc = CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

class Writer {
  private parts: number[] = [];
  u16(v: number) {
    this.parts.push(v & 0xff, (v >>> 8) & 0xff);
  }
  u32(v: number) {
    this.u16(v & 0xffff);
    this.u16(v >>> 16);
  }
  bytes(b: Uint8Array) {
    for (const x of b) this.parts.push(x);
  }
  get length() {
    return this.parts.length;
  }
  done() {
    return Uint8Array.from(this.parts);
  }
}

export function zipStored(files: readonly { name: string; text: string }[]): Uint8Array {
  const out = new Writer();
  const central = new Writer();
  const encoder = new TextEncoder();
  for (const file of files) {
    const name = encoder.encode(file.name);
    const data = encoder.encode(file.text);
    const crc = crc32(data);
    const offset = out.length;
    const head = (w: Writer, centralEntry: boolean) => {
      w.u32(centralEntry ? 0x02014b50 : 0x04034b50);
      if (centralEntry) w.u16(20);
      w.u16(20);
      w.u16(0x0800);
      w.u16(0);
      w.u32(0);
      w.u32(crc);
      w.u32(data.length);
      w.u32(data.length);
      w.u16(name.length);
      w.u16(0);
      if (centralEntry) {
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.u32(0);
        w.u32(offset);
      }
      w.bytes(name);
    };
    head(out, false);
    out.bytes(data);
    head(central, true);
  }
  const start = out.length;
  const directory = central.done();
  out.bytes(directory);
  out.u32(0x06054b50);
  out.u16(0);
  out.u16(0);
  out.u16(files.length);
  out.u16(files.length);
  out.u32(directory.length);
  out.u32(start);
  out.u16(0);
  return out.done();
}
