/*
 * The playback engine's plain C interface: the only way the application reaches the
 * engine. Every function tolerates a null handle (and null buffers) and then returns
 * the neutral value noted beside it: 0, false, null, -1 or an all-zero record, except
 * the four capability queries (true) and the playback rate (1). Texts are UTF-8; a
 * returned text is a per-thread copy that stays valid until the same function is called
 * again on the same thread, and an empty text comes back as null. Nothing here throws.
 */
#ifndef ORVELO_ENGINE_PLAYER_API_H
#define ORVELO_ENGINE_PLAYER_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct orvelo_player orvelo_player;
typedef void (*player_callback)(void);

/* ---- Pictures ----------------------------------------------------------------------
 * Reference-counted pictures. One returned to the caller carries a reference of the
 * caller's own, to be released; one passed in stays the caller's. */
typedef struct orvelo_pixel_buffer orvelo_pixel_buffer;

/* Four-character pixel formats, first character in the most significant byte. */
#define PIXEL_FORMAT_V210 0x76323130u /* 'v210' 10-bit 4:2:2 */
#define PIXEL_FORMAT_BGRA 0x42475241u /* 'BGRA' 8-bit with alpha */
#define PIXEL_FORMAT_2VUY 0x32767579u /* '2vuy' 8-bit 4:2:2 */
#define PIXEL_FORMAT_L10R 0x6c313072u /* 'l10r' 10-bit RGB */
#define PIXEL_FORMAT_L64R 0x6c363472u /* 'l64r' 16-bit RGBA */

/* YCbCr matrix attachment: 0 unknown, 1 ITU-R 601, 2 ITU-R 709, 3 ITU-R 2020. */

/* A new picture with one reference; null for an unknown format or a bad raster. */
orvelo_pixel_buffer* pixel_buffer_create(uint32_t pixel_format, int32_t width, int32_t height);
/* Adds a reference and returns the same picture (null stays null). */
orvelo_pixel_buffer* pixel_buffer_retain(orvelo_pixel_buffer* buffer);
void pixel_buffer_release(orvelo_pixel_buffer* buffer);
uint32_t pixel_buffer_get_pixel_format(const orvelo_pixel_buffer* buffer); /* 0 */
int32_t pixel_buffer_get_width(const orvelo_pixel_buffer* buffer);         /* 0 */
int32_t pixel_buffer_get_height(const orvelo_pixel_buffer* buffer);        /* 0 */
size_t pixel_buffer_get_bytes_per_row(const orvelo_pixel_buffer* buffer);  /* 0 */
uint8_t* pixel_buffer_get_base_address(orvelo_pixel_buffer* buffer);       /* null */
int32_t pixel_buffer_get_ycbcr_matrix(const orvelo_pixel_buffer* buffer);  /* 0 */
/* Writes the pixel aspect ratio (1:1 for a null picture) through the non-null pointers. */
void pixel_buffer_get_pixel_aspect_ratio(const orvelo_pixel_buffer* buffer, int32_t* horizontal, int32_t* vertical);
/* False when the whole picture is meant to be seen; nothing is written then. */
bool pixel_buffer_get_clean_aperture(const orvelo_pixel_buffer* buffer, double* width, double* height,
                                     double* horizontal_offset, double* vertical_offset);

/* A pool of pictures of one format and raster, so that a steady producer stops allocating:
 * an acquired picture comes with one reference for the caller, and its memory goes back
 * to the pool when the last reference goes (wherever that is), to be handed out again.
 * Pictures may outlive the pool; they are then freed. One pool may be used from any thread. */
typedef struct orvelo_pixel_buffer_pool orvelo_pixel_buffer_pool;

/* Null for an unknown format or a bad raster. */
orvelo_pixel_buffer_pool* pixel_buffer_pool_create(uint32_t pixel_format, int32_t width, int32_t height);
void pixel_buffer_pool_destroy(orvelo_pixel_buffer_pool* pool);
/* A free picture of the pool, or a new one; null when none can be had. Contents start
 * undefined and attachments at their defaults. */
orvelo_pixel_buffer* pixel_buffer_pool_acquire(orvelo_pixel_buffer_pool* pool);

/* ---- Settings ----------------------------------------------------------------------
 * The application's settings store, through which the engine reads and writes its few
 * user-defaults keys. Each read returns true and fills *value when the key holds a value
 * of that type. Until a bridge is installed (or after null) values live in memory. */
typedef struct player_settings_bridge {
    void* context;
    bool (*read_bool)(void* context, const char* key, bool* value);
    bool (*read_integer)(void* context, const char* key, int64_t* value);
    void (*write_bool)(void* context, const char* key, bool value);
    void (*write_integer)(void* context, const char* key, int64_t value);
    void (*remove_key)(void* context, const char* key);
} player_settings_bridge;

/* Copies the table; every function pointer must be set, or the bridge is refused (false). */
bool player_install_settings_bridge(const player_settings_bridge* bridge);

/* ---- Records ---------------------------------------------------------------------- */
typedef struct CVideoFileInfo {
    char filename[256];
    char format[32];
    char containerFormat[32];
    char pixelFormat[32];
    int32_t width;
    int32_t height;
    double duration;
    double frameRate;
    int64_t totalFrames;
    bool hasAudio;
    int32_t audioChannels;
    double audioSampleRate;
    char fileInfoVersion[64];
    int64_t startFrame;
    bool dropFrame;
    bool hasAlpha;
} CVideoFileInfo;

typedef struct CPlaybackState {
    bool isPlaying;
    bool isPaused;
    /* Playing, but the output ran out of frames while the clip's source left a read
       unanswered: the picture on it is frozen until frames come again or the clip ends. */
    bool sourceNotResponding;
    int64_t currentFrame;
    double currentTime;
    double remainingTime;
    char timecode[16];
} CPlaybackState;

/* The records' layout is part of the interface. */
#ifdef __cplusplus
#define PLAYER_API_STATIC_ASSERT static_assert
#else
#define PLAYER_API_STATIC_ASSERT _Static_assert
#endif
PLAYER_API_STATIC_ASSERT(sizeof(bool) == 1, "bool is one byte");
PLAYER_API_STATIC_ASSERT(sizeof(CVideoFileInfo) == 480, "CVideoFileInfo is 480 bytes");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, filename) == 0, "CVideoFileInfo.filename");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, format) == 256, "CVideoFileInfo.format");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, containerFormat) == 288, "CVideoFileInfo.containerFormat");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, pixelFormat) == 320, "CVideoFileInfo.pixelFormat");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, width) == 352, "CVideoFileInfo.width");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, height) == 356, "CVideoFileInfo.height");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, duration) == 360, "CVideoFileInfo.duration");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, frameRate) == 368, "CVideoFileInfo.frameRate");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, totalFrames) == 376, "CVideoFileInfo.totalFrames");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, hasAudio) == 384, "CVideoFileInfo.hasAudio");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, audioChannels) == 388, "CVideoFileInfo.audioChannels");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, audioSampleRate) == 392, "CVideoFileInfo.audioSampleRate");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, fileInfoVersion) == 400, "CVideoFileInfo.fileInfoVersion");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, startFrame) == 464, "CVideoFileInfo.startFrame");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, dropFrame) == 472, "CVideoFileInfo.dropFrame");
PLAYER_API_STATIC_ASSERT(offsetof(CVideoFileInfo, hasAlpha) == 473, "CVideoFileInfo.hasAlpha");
PLAYER_API_STATIC_ASSERT(sizeof(CPlaybackState) == 48, "CPlaybackState is 48 bytes");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, isPlaying) == 0, "CPlaybackState.isPlaying");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, isPaused) == 1, "CPlaybackState.isPaused");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, sourceNotResponding) == 2, "CPlaybackState.sourceNotResponding");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, currentFrame) == 8, "CPlaybackState.currentFrame");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, currentTime) == 16, "CPlaybackState.currentTime");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, remainingTime) == 24, "CPlaybackState.remainingTime");
PLAYER_API_STATIC_ASSERT(offsetof(CPlaybackState, timecode) == 32, "CPlaybackState.timecode");
#undef PLAYER_API_STATIC_ASSERT

/* ---- Lifetime ---------------------------------------------------------------------- */
orvelo_player* player_create(void); /* null when the player cannot be made */
void player_destroy(orvelo_player* player);

/* ---- Output attachment and device queries ------------------------------------------ */
/* False with the preview sink in place and the reason in player_get_last_aja_error. */
bool player_initialize_aja_device(orvelo_player* player, int32_t unified_index); /* false */
/* An identifier that matches nothing attaches the first AJA or DeckLink output and says so
 * in player_get_attach_notice. */
bool player_initialize_output_by_stable_id(orvelo_player* player, const char* stable_id); /* false */
void player_set_bmd_output_connector(orvelo_player* player, int64_t connector);
void player_shutdown_aja_device(orvelo_player* player);
bool player_is_aja_device_ready(orvelo_player* player);             /* false */
bool player_is_aja_device_present_live(orvelo_player* player);      /* false */
const char* player_get_last_aja_error(orvelo_player* player);       /* null */
const char* player_get_attached_device_name(orvelo_player* player); /* null */
/* Why another output than the stored one is on air; null when the chosen one is. */
const char* player_get_attach_notice(orvelo_player* player); /* null */
/* 0 preview, 1 AJA, 2 DeckLink, 3 external display. */
int32_t player_get_active_output_kind(orvelo_player* player);                                                /* 0 */
bool player_device_supports_analog_ltc_bnc(orvelo_player* player);                                           /* true */
bool player_device_supports_xlr_ltc(orvelo_player* player);                                                  /* true */
bool player_device_supports_sdi_embedded_audio(orvelo_player* player);                                       /* true */
bool player_device_supports_output_format(orvelo_player* player, int32_t width, int32_t height, double fps); /* true */
/* -1 unknown, 0 compatible, 1 incompatible. */
int32_t player_reference_lock_check(orvelo_player* player, double fps, double* reference_fps); /* -1 */
const char* player_get_genlock_status(orvelo_player* player);                                  /* null */
double player_get_genlock_framerate(orvelo_player* player);                                    /* 0 */
/* True with a device attached, filling every non-null pointer; false and nothing written otherwise. */
bool player_get_device_metrics(orvelo_player* player, double* fps, double* smoothness, uint64_t* frames_written,
                               uint32_t* device_frame_index, int32_t* buffer_level, int32_t* buffer_capacity,
                               uint64_t* frames_dropped);
void player_set_key_fill(orvelo_player* player, bool enabled, bool external);
bool player_device_supports_keying(orvelo_player* player, bool external); /* false */

/* ---- Start gate (instants in nanoseconds of CLOCK_BOOTTIME, the monotonic clock that
 * also counts time spent suspended) ------------------------------------------------- */
/* Now on that clock: the engine's one clock, for deadlines computed outside it. */
int64_t player_clock_now_ns(void);
/* The first frame of the next play (or resume) leaves at fire_ns. */
void player_arm_start_gate(orvelo_player* player, int64_t fire_ns);
/* The first frame waits, ready, until an instant is armed (at most 2.5 s); the gate-ready
 * callback says when it is ready. */
void player_arm_start_gate_hold(orvelo_player* player);
/* As player_arm_start_gate, for the frames of the next frame seek only: frames still
 * queued from before it pass ungated. */
void player_arm_start_gate_after_seek(orvelo_player* player, int64_t fire_ns);
void player_cancel_start_gate(orvelo_player* player);
void player_set_gate_ready_callback(orvelo_player* player, player_callback callback);
int64_t player_aligned_play_deadline_wall_ns(orvelo_player* player, double lead_ms); /* 0 */

/* ---- Output format, idle picture, cue in black ------------------------------------- */
void player_set_default_output_format(orvelo_player* player, int32_t width, int32_t height, double fps);
/* The formats a device is given in turn, nearest first, when it does not list the default
 * output format: chosen as it is attached, before it is first configured. Each call replaces
 * the list; a count of 0 empties it. */
void player_set_output_format_fallbacks(orvelo_player* player, const int32_t* widths, const int32_t* heights,
                                        const double* rates, int32_t count);
void player_set_aja_output_mode(orvelo_player* player, bool fixed);
/* kind: 0 black, 1 text, 2 image. */
void player_set_idle_content(orvelo_player* player, int32_t kind, const char* text);
void player_set_idle_image_path(orvelo_player* player, const char* path);
bool player_engage_idle_output(orvelo_player* player); /* false */
/* Black in place of the loaded clip's picture, held at the current frame until cleared. */
bool player_cue_black_on_loaded_clip(orvelo_player* player); /* false */
/* The next first-frame show, or frame seek while stopped, shows black. */
void player_set_cue_black_on_next_extract(orvelo_player* player, bool enabled);
/* The next shown frame shows its picture again. */
void player_clear_cue_black_hold(orvelo_player* player);

/* ---- Clip loading and clip information ---------------------------------------------- */
bool player_load_video_file(orvelo_player* player, const char* path); /* false */
bool player_load_media(orvelo_player* player, const char* path, const char* linked_audio,
                       double still_duration);                                                          /* false */
bool player_preload_and_show_first_frame(orvelo_player* player, const char* path, int64_t start_frame); /* false */
bool player_preload_show_media(orvelo_player* player, const char* path, const char* linked_audio, int64_t start_frame,
                               double still_duration); /* false */
/* Waits until the frame the last preload shows is on the output (bounded by the read
 * deadline); false when it could not be read, and player_get_last_load_error says why. */
bool player_await_first_frame(orvelo_player* player); /* false */
/* The next preload's frame reaches the output a fixed number of slots after this instant of
 * player_clock_now_ns, as the paired machine's does, not as soon as it is read. */
void player_land_next_parked_frame_after(orvelo_player* player, int64_t agreed_ns);
bool player_unload_file(orvelo_player* player); /* false */
/* Why the last load failed, for the operator; null after a load that worked. */
const char* player_get_last_load_error(orvelo_player* player);   /* null */
bool player_sync_current_file_info(orvelo_player* player);       /* false */
CVideoFileInfo player_get_file_info(orvelo_player* player);      /* all zeros */
const char* player_get_current_file_path(orvelo_player* player); /* null */
/* Needs no player; all zeros for a null path. */
CVideoFileInfo extract_file_metadata(const char* path);
/* As extract_file_metadata; also writes into `problem` (problem_size bytes, zero-terminated,
 * cut at a whole UTF-8 character) why the file cannot be played, or an empty text when it can. */
CVideoFileInfo extract_file_metadata_checked(const char* path, char* problem, size_t problem_size);
/* Needs no player; any thread. Reads the still image at `path` by its header alone, without
 * decoding a pixel: writes its pixel size (0 when unknown) through the non-null pointers, and
 * into `problem`, as extract_file_metadata_checked does, why it cannot be shown (empty,
 * unreadable, above the pixel limit, or not answering within the read deadline), or an empty
 * text when it can. */
void check_still_image_header(const char* path, int32_t* width, int32_t* height, char* problem, size_t problem_size);
/* Needs no player; any thread. The picture at `seconds` into the file's first video track,
 * or a still image's own picture, fitted within max_width x max_height with its shape kept and
 * never enlarged, as a new BGRA picture the caller releases; null when there is none, and
 * after the engine's read deadline on a file that stopped answering. */
orvelo_pixel_buffer* player_grab_frame(const char* path, double seconds, int32_t max_width,
                                       int32_t max_height); /* null */

/* ---- Transport, preview, reverse ----------------------------------------------------- */
bool player_play(orvelo_player* player);                         /* false */
bool player_pause(orvelo_player* player);                        /* false */
bool player_stop(orvelo_player* player);                         /* false */
bool player_seek_to_frame(orvelo_player* player, int64_t frame); /* false */
bool player_seek_to_time(orvelo_player* player, double seconds); /* false */
CPlaybackState player_get_playback_state(orvelo_player* player); /* all zeros */
bool player_is_playing(orvelo_player* player);                   /* false */
bool player_is_paused(orvelo_player* player);                    /* false */
void player_set_playback_rate(orvelo_player* player, int32_t rate);
int32_t player_get_playback_rate(orvelo_player* player); /* 1 */
void player_set_review_mode(orvelo_player* player, bool enabled);
void player_set_loop_range(orvelo_player* player, int64_t in_frame, int64_t out_frame);
int64_t player_get_current_frame_number(orvelo_player* player); /* 0 */
/* The picture now on the output, retained for the caller. */
orvelo_pixel_buffer* player_get_current_frame(orvelo_player* player); /* null */
/* Sets *current to null and *pace_fps to 0 first (also for a null player); returns 0
 * without draining when out is null or max is below 1. Pictures are retained for the caller. */
int32_t player_drain_preview_frames(orvelo_player* player, orvelo_pixel_buffer** out, int32_t max,
                                    orvelo_pixel_buffer** current, double* pace_fps);
void player_set_video_ended_callback(orvelo_player* player, player_callback callback);
/* Plays backwards from the current frame, step (above 0) frames back per picture; does
 * nothing for a lower step or with nothing loaded. Forward play stops it. */
void player_start_reverse(orvelo_player* player, int32_t step);
void player_stop_reverse(orvelo_player* player);
bool player_is_reversing(orvelo_player* player); /* false */

/* ---- Next clip and looping ----------------------------------------------------------- */
void player_set_looping(orvelo_player* player, bool looping);
bool player_is_looping(orvelo_player* player); /* false */
/* Blocks while the next file opens (at most 10 s). */
bool player_preload_next_video(orvelo_player* player, const char* path, bool loop, int64_t in_frame, int64_t out_frame,
                               bool cue_black); /* false */
bool player_preload_next_media(orvelo_player* player, const char* path, const char* linked_audio, bool loop,
                               int64_t in_frame, int64_t out_frame, bool cue_black, double still_duration,
                               double fade_in_seconds, double fade_out_seconds, double gain_db); /* false */
/* Never from inside the ended callback: queue it to another thread first. A start-in-black
   next clip arrives paused at its entry frame with black on the output. */
bool player_switch_to_next_video(orvelo_player* player); /* false */
void player_update_next_video_loop_setting(orvelo_player* player, bool loop);
void player_clear_next_video_preload(orvelo_player* player);

/* ---- Synthetic and live clips -------------------------------------------------------- */
/* Writes the default output format's raster and rate (1920, 1080, 30.0 where unset or
 * without a player) through the non-null pointers, always. */
void player_get_synth_output_spec(orvelo_player* player, int32_t* width, int32_t* height, double* fps);
/* The newest 32BGRA picture of a live page (".orveloweb" key) at exactly the synth raster:
 * 0 refused, 1 only cached, 2 the next clip updated, 3 the current clip updated. */
int32_t player_push_live_synth_frame(orvelo_player* player, const char* key,
                                     orvelo_pixel_buffer* frame); /* 0, also for a null key or frame */
void player_drop_live_synth(orvelo_player* player, const char* key);
/* Puts the newest picture of a cued live page on the output; false while it plays. */
bool player_refresh_cued_live_synth(orvelo_player* player); /* false */

/* ---- Transitions and fade to black --------------------------------------------------- */
void player_set_outgoing_transition(orvelo_player* player, int32_t type, double seconds, int32_t direction,
                                    uint32_t colour);
void player_set_ftb(orvelo_player* player, double fade_in_seconds, double fade_out_seconds);

/* ---- Programme audio, RAM buffer, monitor audio -------------------------------------- */
/* levels: 16 entries; nothing is written through null. */
void player_get_audio_levels(orvelo_player* player, float* levels);
void player_set_audio_channel_muted(orvelo_player* player, int32_t channel, bool muted);
bool player_is_audio_channel_muted(orvelo_player* player, int32_t channel); /* false */
void player_set_clip_gain_db(orvelo_player* player, double db);
/* map: 16 entries, copied first; may be null. */
void player_set_audio_routing(orvelo_player* player, const int32_t* map, bool device_enabled);
void player_get_ram_buffer_status(orvelo_player* player, int32_t* level, int32_t* capacity);
void player_set_ram_buffer_depth(orvelo_player* player, int32_t frames);
/* device_uid: a sound output device's identifier; null or empty for the default output. */
void player_set_monitor_audio(orvelo_player* player, bool enabled, const char* device_uid);
/* lane_count is clamped to 1..16 and that many entries are copied first; map may be null. */
void player_set_monitor_routing(orvelo_player* player, const int32_t* map, int32_t lane_count);
/* hz: the rate the monitor's stream runs at; 0 (or not above 0) for the engine's 48 kHz. A
 * rate the device refuses plays at 48 kHz, said once in the log. */
void player_set_monitor_sample_rate(orvelo_player* player, double hz);
void player_set_monitor_audio_delay_ms(orvelo_player* player, int32_t ms);

/* ---- Timecode outputs ---------------------------------------------------------------- */
/* Absolute mode counts from 00:00:00:00 at the clip's first frame, otherwise the clip's own
 * timecode. LTC channel clamped to 1..16, XLR channel to 1..8, levels to -60..0 dB. The XLR
 * signal is written only on a device with an analogue breakout. */
void player_set_sdi_timecode_embed_enabled(orvelo_player* player, bool enabled);
void player_set_sdi_timecode_absolute_mode(orvelo_player* player, bool absolute);
void player_set_ltc_output_enabled(orvelo_player* player, bool enabled);
void player_set_ltc_absolute_mode(orvelo_player* player, bool absolute);
void player_set_ltc_channel(orvelo_player* player, int32_t channel);
void player_set_ltc_level_db(orvelo_player* player, double db);
void player_set_analog_ltc_absolute_mode(orvelo_player* player, bool absolute);
void player_set_xlr_ltc_enabled(orvelo_player* player, bool enabled);
void player_set_xlr_ltc_channel(orvelo_player* player, int32_t channel);
void player_set_xlr_ltc_level_db(orvelo_player* player, double db);
void player_set_xlr_ltc_absolute_mode(orvelo_player* player, bool absolute);

/* ---- Timecode helpers (no player) -----------------------------------------------------
 * Drop-frame counting applies only to 29.97 and 59.94 (multiples of 30 at 1000/1001),
 * never to 23.976. */
/* The frame count of the timecode at the rate fps maps to, divided by fps; 0 for a rate of 0 or less. */
double timecode_to_seconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t frames, double fps);
/* The timecode of frame seconds x fps + 0.5, truncated. */
void seconds_to_timecode(double seconds, double fps, int32_t* hours, int32_t* minutes, int32_t* secs, int32_t* frames);
void frame_to_timecode(int64_t frame, bool drop_frame, int32_t* hours, int32_t* minutes, int32_t* seconds,
                       int32_t* frames, double fps);

/* ---- Outputs (no player) -------------------------------------------------------------
 * The lists are made afresh on every call (cards are opened, devices iterated): call
 * them at human rates, never from a real-time thread. */
typedef struct COutputDeviceInfo {
    char name[256];
    int32_t kind; /* 0 AJA, 1 DeckLink, 2 external display: one less than the sink kind */
    int32_t vendorIndex;
    int32_t unifiedIndex;
    char stableID[128];
} COutputDeviceInfo;

typedef struct AJADeviceInfoC {
    char name[256];
    char description[256];
    char serialNumber[64];
    uint32_t deviceID;
    uint32_t indexNumber;
    uint8_t isConnected;
    uint8_t isReady;
    uint32_t sdiInputs;
    uint32_t sdiOutputs;
    uint32_t hdmiInputs;
    uint32_t hdmiOutputs;
    uint32_t analogInputs;
    uint32_t analogOutputs;
    uint32_t embeddedAudioInputChannels;
    uint32_t embeddedAudioOutputChannels;
} AJADeviceInfoC;

/* One DeckLink device as its driver describes it. Texts are UTF-8; a value the device does
 * not tell keeps its preset (zero or empty; persistentID and subDeviceIndex -1). */
typedef struct CBMDDeviceDetails {
    char displayName[256];
    char modelName[256];
    char vendorName[64];
    char apiVersion[64];
    char deviceInterface[32]; /* "PCIe", "Thunderbolt", "USB", or empty */
    char videoOutputs[128];   /* connection names joined with ", " ("SDI, HDMI") */
    int32_t videoOutputConnectionsMask;
    char videoInputs[128];
    int64_t persistentID;
    int32_t subDeviceIndex;
    int32_t numSubDevices;
    int32_t maxAudioChannels;
    int32_t minPrerollFrames;
    int32_t hasReferenceInput; /* this and the flags below: 0 or 1 */
    int32_t hasLTCTimecodeInput;
    int32_t supportsQuadLinkSDI;
    int32_t supportsInternalKeying;
    int32_t supportsExternalKeying;
    int32_t supportsHDMITimecode;
} CBMDDeviceDetails;

/* One screen as the application reports it. number: the screen's stable number, 0 for
 * a screen without one (it is not listed). */
typedef struct COutputScreen {
    char name[256];
    uint32_t number;
} COutputScreen;

#ifdef __cplusplus
#define PLAYER_API_STATIC_ASSERT static_assert
#else
#define PLAYER_API_STATIC_ASSERT _Static_assert
#endif
PLAYER_API_STATIC_ASSERT(sizeof(COutputDeviceInfo) == 396, "COutputDeviceInfo is 396 bytes");
PLAYER_API_STATIC_ASSERT(offsetof(COutputDeviceInfo, name) == 0, "COutputDeviceInfo.name");
PLAYER_API_STATIC_ASSERT(offsetof(COutputDeviceInfo, kind) == 256, "COutputDeviceInfo.kind");
PLAYER_API_STATIC_ASSERT(offsetof(COutputDeviceInfo, vendorIndex) == 260, "COutputDeviceInfo.vendorIndex");
PLAYER_API_STATIC_ASSERT(offsetof(COutputDeviceInfo, unifiedIndex) == 264, "COutputDeviceInfo.unifiedIndex");
PLAYER_API_STATIC_ASSERT(offsetof(COutputDeviceInfo, stableID) == 268, "COutputDeviceInfo.stableID");
PLAYER_API_STATIC_ASSERT(sizeof(AJADeviceInfoC) == 620, "AJADeviceInfoC is 620 bytes");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, name) == 0, "AJADeviceInfoC.name");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, description) == 256, "AJADeviceInfoC.description");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, serialNumber) == 512, "AJADeviceInfoC.serialNumber");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, deviceID) == 576, "AJADeviceInfoC.deviceID");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, indexNumber) == 580, "AJADeviceInfoC.indexNumber");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, isConnected) == 584, "AJADeviceInfoC.isConnected");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, isReady) == 585, "AJADeviceInfoC.isReady");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, sdiInputs) == 588, "AJADeviceInfoC.sdiInputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, sdiOutputs) == 592, "AJADeviceInfoC.sdiOutputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, hdmiInputs) == 596, "AJADeviceInfoC.hdmiInputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, hdmiOutputs) == 600, "AJADeviceInfoC.hdmiOutputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, analogInputs) == 604, "AJADeviceInfoC.analogInputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, analogOutputs) == 608, "AJADeviceInfoC.analogOutputs");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, embeddedAudioInputChannels) == 612,
                         "AJADeviceInfoC.embeddedAudioInputChannels");
PLAYER_API_STATIC_ASSERT(offsetof(AJADeviceInfoC, embeddedAudioOutputChannels) == 616,
                         "AJADeviceInfoC.embeddedAudioOutputChannels");
PLAYER_API_STATIC_ASSERT(sizeof(CBMDDeviceDetails) == 984, "CBMDDeviceDetails is 984 bytes");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, modelName) == 256, "CBMDDeviceDetails.modelName");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, vendorName) == 512, "CBMDDeviceDetails.vendorName");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, apiVersion) == 576, "CBMDDeviceDetails.apiVersion");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, deviceInterface) == 640, "CBMDDeviceDetails.deviceInterface");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, videoOutputs) == 672, "CBMDDeviceDetails.videoOutputs");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, videoOutputConnectionsMask) == 800,
                         "CBMDDeviceDetails.videoOutputConnectionsMask");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, videoInputs) == 804, "CBMDDeviceDetails.videoInputs");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, persistentID) == 936, "CBMDDeviceDetails.persistentID");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, subDeviceIndex) == 944, "CBMDDeviceDetails.subDeviceIndex");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, numSubDevices) == 948, "CBMDDeviceDetails.numSubDevices");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, maxAudioChannels) == 952, "CBMDDeviceDetails.maxAudioChannels");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, minPrerollFrames) == 956, "CBMDDeviceDetails.minPrerollFrames");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, hasReferenceInput) == 960, "CBMDDeviceDetails.hasReferenceInput");
PLAYER_API_STATIC_ASSERT(offsetof(CBMDDeviceDetails, supportsHDMITimecode) == 980,
                         "CBMDDeviceDetails.supportsHDMITimecode");
#undef PLAYER_API_STATIC_ASSERT

/* Replaces the screen list the outputs are enumerated from: count records in the
 * platform's order, the first the operator's main screen (never listed as an output).
 * Copied; null or a count below 1 empties it. */
void zk_set_output_screens(const COutputScreen* screens, int32_t count);
/* The number of outputs: AJA cards, then DeckLink devices, then every screen but the first. */
int32_t zk_output_device_count(void);
/* Writes min(max, outputs) records, each at its unified index; 0 for a null buffer or max below 1. */
int32_t zk_get_output_devices(COutputDeviceInfo* out, int32_t max);
/* The reference (genlock) state of an output that need not be attached: 1 reference
 * present, its format into text; 0 none; -1 unknown (no such output, or no answer). An
 * empty text is written first when text is usable (non-null, len at least 1). */
int32_t zk_get_genlock_status(const char* stable_id, char* text, int32_t len);
/* The installed DeckLink driver: 0 absent, 1 supported, 2 too old (major version below
 * 16); its version text into the buffer (an empty text first when it is usable). */
int32_t zk_get_bmd_driver_status(char* version, int32_t len);
/* The DeckLink device at that iterator index (counting devices without output): true and
 * the record filled; false when there is none (the record then holds only its presets). */
bool zk_get_bmd_device_details(int32_t bmd_index, CBMDDeviceDetails* out);
/* The AJA cards, in scanner order. */
int32_t aja_get_device_count(void);
bool aja_has_devices(void);
/* False for a null record or when no card (or one without a name) is at that index. */
bool aja_get_device_at_index(int32_t index, AJADeviceInfoC* out);
/* Writes min(max, cards) records; 0 for a null buffer or max 0. */
int32_t aja_get_all_devices(AJADeviceInfoC* out, uint32_t max);
/* Draws the idle branding (the logo centred on a near-black ground) into an 8-bit RGBA
 * bitmap of width x height pixels, bytes_per_row apart: the bitmap context it draws in
 * here. Does nothing for a null bitmap, an empty raster or rows too short. */
void zkDrawOrveloLogoCentered(uint8_t* rgba, size_t bytes_per_row, int32_t width, int32_t height);

/* ---- Countdown on a DeckLink output ------------------------------------------------
 * The countdown picture as 1080p BGRA on a spare DeckLink output: at most one in the
 * process. Callable from any thread. */

/* Starts it on the device with that persistent ID at 59.94 (use5994) or 29.97 frames a
 * second, black until the first picture; true at once when one already runs, whatever its
 * device and rate. On failure false, with the operator's message in error_buffer (cut to
 * error_buffer_length - 1 bytes and zero-terminated; no buffer when null or the length is
 * below 1). */
bool zk_cd_bmd_start(int64_t persistent_id, bool use5994, char* error_buffer, int error_buffer_length);
/* The picture the running output shows from now on: 1920 x 1080 BGRA rows, 7680 bytes
 * apart, top row first, copied. Ignored for a null picture, another size or no output. */
void zk_cd_bmd_update_frame(const uint8_t* bgra, int width, int height);
/* Ends the running output, if any. */
void zk_cd_bmd_stop(void);

/* ---- External display ------------------------------------------------------------
 * The windows of the external display output, which the application provides (the engine
 * sees no windowing system). One window per attached display; `window` is the
 * application's handle for it. */
typedef struct zk_display_window_info {
    double frame_x; /* the screen's geometry on the desktop, device-independent units */
    double frame_y;
    double frame_width;
    double frame_height;
    int32_t native_width; /* the screen's size in pixels */
    int32_t native_height;
    double refresh_hz; /* 0 when the screen does not tell */
    bool visible;
    uint32_t landed_on_screen; /* the screen number the window ended up on */
} zk_display_window_info;

/* Called once per refresh of the window's screen, on a thread of the application's. */
typedef void (*zk_display_refresh_callback)(void* refresh_context);

typedef struct zk_external_display_ops {
    void* context;
    /* Opens a borderless window above every other, covering the screen with that number,
     * fills info and starts the refresh calls. Does its window work on the windowing
     * thread and returns when it is done (directly when called on that thread). Null when
     * no such screen is connected. */
    void* (*open_window)(void* context, uint32_t screen_number, zk_display_refresh_callback on_refresh,
                         void* refresh_context, zk_display_window_info* info);
    /* Stops the refresh calls (none after it returns) and closes the window; same threads. */
    void (*close_window)(void* context, void* window);
    /* The calls below never wait for the windowing thread. */
    /* Queues the picture (v210 or BGRA; retained while queued) to show from pts, seconds
     * of the engine clock (CLOCK_BOOTTIME), for duration seconds; false when refused. */
    bool (*enqueue_frame)(void* context, void* window, orvelo_pixel_buffer* picture, double pts, double duration);
    /* Drops every queued picture and the one shown. */
    void (*flush)(void* context, void* window);
    /* Covers the video with the BGRA image (retained; null shows black), unless a picture
     * is queued before the windowing thread gets to it. */
    void (*show_still)(void* context, void* window, orvelo_pixel_buffer* image);
    void (*hide_still)(void* context, void* window);
} zk_external_display_ops;

/* Copies the table; every function pointer must be set, or it is refused (false). Null
 * withdraws it: external displays attached later fail to open. Install before attaching. */
bool zk_install_external_display(const zk_external_display_ops* ops);
/* Whether the pointer is hidden over the external display's picture; the window reads it. */
void zk_set_hide_cursor_on_external(bool hide);
bool zk_hide_cursor_on_external(void);

/* ---- Reports to a given receiver ---------------------------------------------------
 * Routes this player's clip-ended and gate-ready reports to the two functions, each called
 * with context on an engine thread; this replaces the plain callbacks set above. Null for
 * both functions withdraws the route: once that call returns, no report reaches the old
 * context. At most 64 players hold a route at once; false (nothing changed) when none is
 * free, and for a null player. The functions must return quickly (hand the report on). */
typedef void (*player_context_callback)(void* context);
bool player_set_callback_context(orvelo_player* player, player_context_callback video_ended,
                                 player_context_callback gate_ready, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ORVELO_ENGINE_PLAYER_API_H */
