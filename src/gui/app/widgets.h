// Widget paths and variable names of the main window.
// Every handler addresses widgets through these names, so a layout change
// touches one file. Paths are Tk path names; variables are global Tcl names.
#pragma once

namespace tarvek::app::w {

// Tk's main window, the ancestor of every other path here. A binding on it also fires for the
// widgets inside it, through their bind tags, but not for those in a separate toplevel such as the
// About window.
inline constexpr const char* root = ".";
// The frame every widget of the main window is shown in, and the scroll bars
// that move it inside a window smaller than it.
inline constexpr const char* content = ".content";
// The bars are children of the root and not of the content frame, so moving that frame leaves them
// in place.
inline constexpr const char* xscroll = ".xscroll";
inline constexpr const char* yscroll = ".yscroll";
inline constexpr const char* scroll_corner = ".scroll_corner";
// A child of the root, not of .content, although it is shown in there. Tk allows this between
// siblings but draws them in stacking order, so .content must be created first or lowered, or it
// would cover this widget.
inline constexpr const char* graph_screen = ".graph_screen";
// A Tk path spells out the parents, and the parent must exist before the child is created.
// Renaming .graph_screen means changing this path and the three after it.
inline constexpr const char* graph1 = ".graph_screen.graph1";
inline constexpr const char* graph2 = ".graph_screen.graph2";
inline constexpr const char* graph1_picture = ".graph_screen.graph1.picture";
inline constexpr const char* graph2_picture = ".graph_screen.graph2.picture";
inline constexpr const char* extra_margin = ".extra_margin";
inline constexpr const char* graph_interpretation_button = ".extra_margin.graph_interpretation";
inline constexpr const char* doi_label = ".extra_margin.doi";
inline constexpr const char* rightside_screen = ".rightside";
inline constexpr const char* input_screen = ".rightside.input";
// Tk refuses a widget name that starts with a capital, so the path has a small letter where the
// constant has a capital.
inline constexpr const char* Positives_button = ".rightside.input.positives_button";
inline constexpr const char* Negatives_button = ".rightside.input.negatives_button";
inline constexpr const char* Positives_entry = ".rightside.input.positives_entry";
inline constexpr const char* Negatives_entry = ".rightside.input.negatives_entry";
inline constexpr const char* Resolution_button = ".rightside.input.resolution_button";
inline constexpr const char* Resolution_Slider = ".rightside.input.resolution_slider";
inline constexpr const char* AUC_button = ".rightside.input.auc_button";
inline constexpr const char* AUC_entry = ".rightside.input.auc_entry";
inline constexpr const char* F1_button = ".rightside.input.f1_button";
inline constexpr const char* H1_button = ".rightside.input.h1_button";
inline constexpr const char* F1_entry = ".rightside.input.f1_entry";
inline constexpr const char* H1_entry = ".rightside.input.h1_entry";
inline constexpr const char* Title_button = ".rightside.input.title_button";
inline constexpr const char* Title_entry = ".rightside.input.title_entry";
inline constexpr const char* Data_button = ".rightside.input.data_button";
inline constexpr const char* Browse_button = ".rightside.input.browse";
inline constexpr const char* file_entry = ".rightside.input.file_entry";
// The two paths below are its children, so taking it out of the layout hides both at once.
inline constexpr const char* file_entered = ".rightside.input.file_entered";
inline constexpr const char* entered_file = ".rightside.input.file_entered.entered_file";
inline constexpr const char* delete_entered_file = ".rightside.input.file_entered.delete";
inline constexpr const char* central_buttons_screen = ".rightside.buttons";
inline constexpr const char* Plot_button = ".rightside.buttons.plot";
inline constexpr const char* Save_button = ".rightside.buttons.save";
inline constexpr const char* Save_menu = ".rightside.buttons.save.menu";
inline constexpr const char* submenu_save_as = ".rightside.buttons.save.menu.save_as";
inline constexpr const char* submenu_save = ".rightside.buttons.save.menu.save";
inline constexpr const char* output_screen = ".rightside.output";
inline constexpr const char* Results_pad = ".rightside.output.results_pad";
inline constexpr const char* separator1 = ".rightside.output.results_pad.separator1";
inline constexpr const char* separator2 = ".rightside.output.results_pad.separator2";
inline constexpr const char* separator3 = ".rightside.output.results_pad.separator3";
inline constexpr const char* Error_Info_Button_border = ".rightside.output.results_pad.error_border";
inline constexpr const char* Error_Info_Button = ".rightside.output.results_pad.error_border.button";
inline constexpr const char* status = ".status";
inline constexpr const char* progress_bar = ".status.progress_bar";
inline constexpr const char* menubar = ".menubar";
inline constexpr const char* filemenu = ".menubar.file";
// Tk wants a cascaded menu to be a child of the menu that opens it, so the File menu cannot borrow
// the Save button's two menus and has paths of its own.
inline constexpr const char* submenu1 = ".menubar.file.save_as";
inline constexpr const char* submenu2 = ".menubar.file.save";
inline constexpr const char* viewmenu = ".menubar.view";
inline constexpr const char* helpmenu = ".menubar.help";
// One menu serves both the main and the About window; the widget it was opened on is kept in the
// application object.
inline constexpr const char* right_click_menu = ".right_click_menu";
// Exists only while the window is open, so a call on this path must allow for its absence.
inline constexpr const char* about_window = ".about";
inline constexpr const char* graph_interpr_window = ".graph_interpretation";

// Watched input variables.
inline constexpr const char* sv_positives = "sv_positives";
inline constexpr const char* sv_negatives = "sv_negatives";
inline constexpr const char* iv_slider = "iv_slider";
inline constexpr const char* sv_uauc = "sv_uauc";
inline constexpr const char* sv_f1 = "sv_f1";
inline constexpr const char* sv_h1 = "sv_h1";
inline constexpr const char* sv_title = "sv_title";
inline constexpr const char* sv_infile = "sv_infile";

// Named Tk fonts and images.
inline constexpr const char* myFont = "myFont";
// A misspelt font name raises no error in Tk: it is read as a font family and a substitute is
// drawn.
inline constexpr const char* myFont_results_title = "myFont_results_title";
inline constexpr const char* myFont_about = "myFont_about";
inline constexpr const char* myFont_about_title = "myFont_about_title";
inline constexpr const char* toolbar_font = "tarvek_toolbar_font";
// An image, unlike a font, must exist before a widget names it, or creating that widget fails. The
// About window's logo button needs this one.
inline constexpr const char* myImg = "myImg";
inline constexpr const char* img_graph_interpr = "img_graph_interpr";

}  // namespace tarvek::app::w
