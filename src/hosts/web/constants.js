// What the page's scripts share with the C++, each stated once in a header there and filled
// in by the page's build (src/hosts/web/CMakeLists.txt, cmake/HeaderConstants.cmake).
export const kChipRate = @TOVEL_CHIP_RATE@;  // the sound chip's own rate (sound/chip_renderer.h)
export const kSoundBlockPairs = @TOVEL_SOUND_BLOCK_PAIRS@;  // hosts/web/page.h
export const kScreenWidth = @TOVEL_SCREEN_WIDTH@;  // machine/pc.h
export const kScreenHeight = @TOVEL_SCREEN_HEIGHT@;
export const kPixelAspectWidth = @TOVEL_PIXEL_ASPECT_WIDTH@;  // machine/frames.h
export const kPixelAspectHeight = @TOVEL_PIXEL_ASPECT_HEIGHT@;
export const kTextPixelAspectWidth = @TOVEL_TEXT_PIXEL_ASPECT_WIDTH@;
export const kTextPixelAspectHeight = @TOVEL_TEXT_PIXEL_ASPECT_HEIGHT@;
// A text screen as the VGA scans it, 9 dots a cell (display/display_image.h).
export const kTextScanWidth = @TOVEL_TEXT_SCAN_WIDTH@;
export const kScanHeight = @TOVEL_SCAN_HEIGHT@;
// The VGA frame (machine/machine_time.h), and the frames after which a text screen's blinking
// looks the same again (machine/frames.h).
export const kDotClockHz = @TOVEL_DOT_CLOCK_HZ@;
export const kDotsPerFrame = @TOVEL_DOTS_PER_LINE@ * @TOVEL_LINES_PER_FRAME@;
export const kTextBlinkCycleFrames = @TOVEL_TEXT_BLINK_CYCLE_FRAMES@;

// KeyboardEvent.code to the PC's scan codes (set 1), from machine/keyboard_layout.h;
// extended keys leave their last byte.
export const kScanCodes = {@TOVEL_SCAN_CODES@};
// Keys the BIOS only notes in its shift state: no keystroke.
export const kShiftScanCodes = {@TOVEL_SHIFT_SCAN_CODES@};
