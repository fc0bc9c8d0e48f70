/* Pellux: the MSTS ACE texture reader.
 *
 * Nine C functions read an ACE texture (plain or zlib-compressed), decode its largest
 * image level and deliver it as a packed bitmap in the caller's memory, as BMP or TGA
 * files, or as an information block. Paths are 8-bit strings; results are 1 for success
 * and 0 for failure unless said otherwise. The library keeps a little state between calls
 * (the size last announced for a path, the format of the last decode) and is not
 * reentrant: call it from one thread at a time.
 *
 * A compressed file whose data does not expand decodes as a 32 × 32 white placeholder
 * described as "ACE : Compressed - cannot read"; that counts as success, except for
 * _AceLoadBitmap, which writes it but answers 0: its caller is told that the picture it
 * holds is not the file's.
 * Output files are written beside the target and renamed over it, so a target is either
 * replaced whole (even a read-only one in a writable folder) or left as it was; a target
 * that is a symbolic link is written through to the file it names.
 *
 * A file must hold at least a quarter of the level-0 data its header declares, beyond
 * 256 KiB that any file may lack; what a file cut short lacks decodes as 0xFF bytes. A
 * file holding less (a 32-byte file that declares 16384 × 16384) is refused by every
 * export at once, as is a compressed file declaring more than 32 MiB expanded and more
 * than 64 times its compressed size, or more than 64 MiB at all.
 *
 * The largest picture accepted holds 2048 × 2048 pixels (the largest MSTS textures),
 * each side at most 16384; a file claiming more is refused before anything of that size
 * is allocated, a compressed one before its data is expanded.
 */
#ifndef PELLUX_H
#define PELLUX_H

#ifdef __cplusplus
extern "C" {
#endif

#define PELLUX_API __attribute__((visibility("default")))

/* Byte size of the packed bitmap that _AceLoadBitmap will deliver for this path:
 * 54 + ((3 × width + 3) rounded down to a multiple of 4) × height. 0 when the file cannot
 * be opened or is refused (see above for the sizes accepted). A compressed
 * file stays expanded in memory, so that _AceLoadBitmap for the same unchanged file (same
 * size and modification time) does not expand it again. */
PELLUX_API int _AceInitLoad(const char* acePath);

/* Fills buffer with the packed bitmap: a 14-byte file header, a 40-byte information
 * header (24 bits, uncompressed, positive height) and bottom-up BGR rows padded to 4 bytes
 * with zeros. The buffer must hold the size _AceInitLoad last answered for this path;
 * answers 0 without writing when there was no such call or the picture's size differs,
 * and 0 after writing the white placeholder of a file that could not be read. */
PELLUX_API int _AceLoadBitmap(const char* acePath, void* buffer);

/* Writes the picture as a 24-bit BMP file. */
PELLUX_API int _AceToBmp(const char* acePath, const char* bmpPath);

/* Writes the colour BMP and an 8-bit grey BMP of the transparency (255 opaque): both
 * targets are replaced, or neither. */
PELLUX_API int _AceToBmps(const char* acePath, const char* colourBmpPath, const char* alphaBmpPath);

/* Writes an uncompressed TGA: 32 bits with alpha for the textures that carry
 * transparency, else 24 bits. */
PELLUX_API int _AceToTga(const char* acePath, const char* tgaPath);

/* As _AceToTga on a white square canvas whose side is the smallest power of two from 64
 * up that holds the picture; the picture sits at its top left. 0 for a picture wider or
 * taller than 2048, the largest canvas. */
PELLUX_API int _AceToTgaSquare(const char* acePath, const char* tgaPath);

/* Turn a pair of BMP files as _AceToBmps writes them (24-bit colour, 8-bit grey of the
 * same size) into a TGA. The bit depth is that of the last decoded texture when it had
 * the same size, else 32. Files that do not hold the rows their headers promise, or
 * pictures beyond the sizes above, are refused before anything is allocated for them. */
PELLUX_API int _BmpsToTga(const char* colourBmpPath, const char* alphaBmpPath, const char* tgaPath);
PELLUX_API int _BmpsToTgaSquare(const char* colourBmpPath, const char* alphaBmpPath,
                                const char* tgaPath);

/* Decodes the texture and fills the 1024-byte buffer with its information block:
 * int32 width at 0, height at 4, bits per pixel (24) at 8, palette count (0) at 12, 0 at
 * 16, the NUL-terminated description at 20 (860 bytes), zeros to the end. */
PELLUX_API int _CheckAce(const char* acePath, void* infoBlock);

#ifdef __cplusplus
}
#endif

#endif /* PELLUX_H */
