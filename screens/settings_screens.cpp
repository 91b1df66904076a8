// The video and accessibility settings screens; every change is saved at once.
#include "screens/screens.h"

static const float HEADING[4] = {0.7f, 0.7f, 0.7f, 1};

// Only the 0.04 square of a checkbox reacts, never its label.
static bool flip_if_pressed(Checkbox *box, const AppState *app, const PlatformEvent &ev)
{
    if (ev.kind != EVENT_MOUSE_DOWN || ev.mouse.button != MOUSE_LEFT)
        return false;
    if (!point_in_rect(box->pos, {CHECKBOX_SIDE, CHECKBOX_SIDE}, event_point(&app->graphics, ev)))
        return false;
    box->checked = !box->checked;
    return true;
}

static void checkboxes_draw(AppState *app, const Checkbox *const *boxes, const char *const *labels,
                            int count)
{
    Graphics *g = &app->graphics;
    textured_batch_begin(&g->vertices, g->font.texture);
    for (int i = 0; i < count; i++)
        checkbox_draw_label(boxes[i], g, labels[i]);
    textured_batch_end(&g->vertices);
    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    for (int i = 0; i < count; i++)
        checkbox_draw(boxes[i], g, app->input.mouse);
    textured_batch_end(&g->vertices);
}

// A checkbox's label is centred on its square; a row whose label would
// touch the one above moves down, square and all.
static void checkbox_place_below(Checkbox *box, const Checkbox *above, const char *above_label,
                                 const char *label, const AppState *app)
{
    const float half = CHECKBOX_SIDE / 2;
    const Font *font = &app->graphics.font;
    TextColumn column = text_column(0, 0);
    text_column_add(&column, nullptr, font, above_label, above->pos.y + half, nullptr);
    box->pos.y = text_column_add(&column, nullptr, font, label, box->pos.y + half, nullptr) - half;
}

static const char FULLSCREEN_LABEL[] = "Fullscreen";
static const char PREVIEWS_LABEL[] = "Show map previews";

void video_settings_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    app->settings.fullscreen_checkbox.pos = {0.01f, 0.8f};
    app->settings.fullscreen_checkbox.checked = platform->fullscreen;
    app->settings.previews_checkbox.pos = {0.01f, 0.75f};
    checkbox_place_below(&app->settings.previews_checkbox, &app->settings.fullscreen_checkbox, FULLSCREEN_LABEL, PREVIEWS_LABEL,
                         app);
    app->settings.previews_checkbox.checked = app->settings.show_previews;

    bool flipped = false;
    for (uint32_t i = 0; i < platform->event_count; i++) {
        flipped |= flip_if_pressed(&app->settings.fullscreen_checkbox, app, platform->events[i]);
        flipped |= flip_if_pressed(&app->settings.previews_checkbox, app, platform->events[i]);
    }
    // the window follows at the end of the frame, and the file at once
    if (flipped) {
        app->settings.fullscreen = platform->fullscreen = app->settings.fullscreen_checkbox.checked;
        app->settings.show_previews = app->settings.previews_checkbox.checked;
        settings_save(&app->settings);
    }

    Graphics *g = &app->graphics;
    text_line_centered(&g->vertices, &g->title_font, "Video Settings", {g->aspect / 2, 0.94f}, HEADING);
    const Checkbox *boxes[] = {&app->settings.fullscreen_checkbox, &app->settings.previews_checkbox};
    const char *labels[] = {FULLSCREEN_LABEL, PREVIEWS_LABEL};
    checkboxes_draw(app, boxes, labels, 2);
}

static const char TEXT_SIZE_LABEL[] = "Text size:";

// "Small", "Medium" and "Big" after the label at their own places, or, when
// a big font makes the one before reach them, a gap after it. The greyed one
// cannot be chosen.
static void text_size_buttons(const AppState *app, uint8_t greyed, Button sizes[3])
{
    static const char *const LABELS[3] = {"Small", "Medium", "Big"};
    static const float X[3] = {0.2f, 0.325f, 0.5f};
    float end = 0.01f + text_width(&app->graphics.font, TEXT_SIZE_LABEL);
    for (int i = 0; i < 3; i++) {
        sizes[i] = Button{};
        sizes[i].text = LABELS[i];
        sizes[i].pos = {row_next_x(X[i], end), 0.7f};
        sizes[i].disabled = greyed == i;
        end = sizes[i].pos.x + text_width(&app->graphics.font, LABELS[i]);
    }
}

void accessibility_settings_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    app->settings.label_colors_checkbox.pos = {0.01f, 0.8f};
    app->settings.label_colors_checkbox.checked = app->settings.label_colors;

    // the button chosen in this frame turns grey from the next one
    uint8_t greyed = app->settings.text_size;
    Button sizes[3];
    text_size_buttons(app, greyed, sizes);

    // several clicks in one frame: the last one wins
    uint8_t size = app->settings.text_size;
    bool changed = false;
    for (uint32_t i = 0; i < platform->event_count; i++) {
        const PlatformEvent &ev = platform->events[i];
        changed |= flip_if_pressed(&app->settings.label_colors_checkbox, app, ev);
        for (int b = 0; b < 3; b++)
            if (button_clicked(&sizes[b], g, ev)) {
                size = uint8_t(b);
                changed = true;
            }
    }
    if (changed) {
        app->settings.label_colors = app->settings.label_colors_checkbox.checked;
        if (size != app->settings.text_size) {
            app->settings.text_size = size;
            font_rebake(g, &app->scratch, &g->font, text_size_heights[size]);
            text_size_buttons(app, greyed, sizes);
        }
        settings_save(&app->settings);
    }

    VertexBatch *batch = &g->vertices;
    text_line_centered(batch, &g->title_font, "Accessibility Settings", {g->aspect / 2, 0.94f}, HEADING);
    textured_batch_begin(batch, g->font.texture);
    for (const Button &button : sizes)
        button_draw(&button, g, app->input.mouse);
    checkbox_draw_label(&app->settings.label_colors_checkbox, g, "Label zelk colors");
    // in the colour the checkbox label left: white
    float x = 0.01f, y = 0.7f;
    draw_text(batch, &g->font, TEXT_SIZE_LABEL, &x, &y, 0);
    textured_batch_end(batch);
    textured_batch_begin(batch, g->sprite_sheet.texture);
    checkbox_draw(&app->settings.label_colors_checkbox, g, app->input.mouse);
    textured_batch_end(batch);
}
