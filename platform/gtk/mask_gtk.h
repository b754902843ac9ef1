// A text field's verify mask, checked by the GTK entry as text is typed.
#ifndef VEXLAR_PLATFORM_GTK_MASK_GTK_H
#define VEXLAR_PLATFORM_GTK_MASK_GTK_H

#include <gtk/gtk.h>

// Refuses, in the entry's insert-text, a typed or pasted text with a
// character the mask (1 to 13, 0 none) does not take, so that it never
// shows; while *program is nonzero the program's own texts pass. On the
// toolkit thread; program must live as long as the entry.
void vx_gtk_entry_verify_mask(GtkWidget *entry, int mask, const int *program);

#endif
