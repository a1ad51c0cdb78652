#pragma once
#include <windows.h>

#include <span>
#include <vector>

#include "core/ImageResampling.h"

// A picture of a dialog: the static that shows it, its bitmap, a copy drawn at twice the size to enlarge
// from (0: none), and whether it fills its static's box or keeps its own size, taken at 96 dots per inch.
struct DialogPicture {
    int controlId;
    UINT bitmapId;
    UINT largerBitmapId;
    bool fillsBox;
};

// The pictures of one dialog, drawn for the scale it is shown at with a smooth filter rather than
// stretched by the static, which drops or doubles whole rows and columns of pixels.
class CDialogPictures {
public:
    explicit CDialogPictures(std::span<const DialogPicture> pictures) : m_pictures(pictures) {}
    ~CDialogPictures();
    CDialogPictures(const CDialogPictures&) = delete;
    CDialogPictures& operator=(const CDialogPictures&) = delete;

    // Each picture at dpi; a picture that keeps its own size makes its static that size.
    void Draw(HWND dialog, UINT dpi);

private:
    std::span<const DialogPicture> m_pictures;
    std::vector<HBITMAP> m_bitmaps; // given to the statics, deleted with the dialog's pictures
};

// A bitmap resource's pixels, or an empty picture when it cannot be loaded.
PixelImage LoadBitmapPixels(UINT bitmapId);
