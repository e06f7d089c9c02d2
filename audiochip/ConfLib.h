#ifndef BROM_AUDIOCHIP_CONFLIB_H
#define BROM_AUDIOCHIP_CONFLIB_H
/* The audio-chip library's C interface: the program loads "SDK/libosConfLib.so"
 * with dlopen and calls these functions by name. Every function returns 0 on
 * success and one of the ConfStatus codes otherwise.
 *
 * Values travel in buffers of CONF_VALUE_BUFFER_SIZE bytes owned by the
 * caller. A write takes its value binary at the start of the first buffer (a
 * 32-bit integer, or a 32-bit float for "VolumeScalarControl" and
 * "AAVolumeScalarControl"); the second buffer, when given, carries a 32-bit
 * channel selector or other second argument. A read leaves the value as
 * decimal text at the start of the first buffer; the library never writes
 * more than CONF_VALUE_BUFFER_SIZE bytes into it. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CONF_VALUE_BUFFER_SIZE 1024

/* Flows of GetDeviceCount and GetDeviceById. */
#define CONF_FLOW_PLAYBACK 0
#define CONF_FLOW_CAPTURE 1

/* Directions of PropertyControl. */
#define CONF_READ 0
#define CONF_WRITE 1

/* Device types: the headset's own playback and capture devices, and other
 * playback devices of the machine (digital output, line out, speakers). */
#define CONF_TYPE_HEADSET_PLAYBACK 1
#define CONF_TYPE_HEADSET_CAPTURE 2
#define CONF_TYPE_SPEAKERS 4
#define CONF_TYPE_LINE_OUT 7
#define CONF_TYPE_DIGITAL_OUT 12

/* Device states. */
#define CONF_STATE_ACTIVE 1
#define CONF_STATE_UNPLUGGED 4

/* Bits of the first support value (item 0 of "GetSupportFeature"). */
#define CONF_FEATURE_VOLUME 0x1u
#define CONF_FEATURE_MUTE 0x2u
#define CONF_FEATURE_SIDETONE 0x100u
#define CONF_FEATURE_EQUALISER 0x1000u
#define CONF_FEATURE_VOICE_EFFECTS 0x20000u

/* Items of the "GetSupportFeature" text. */
#define CONF_SUPPORT_ITEMS 7

enum ConfStatus {
    CONF_OK = 0,
    CONF_NOT_INITIALISED = 1,
    CONF_UNKNOWN_DEVICE = 2,
    CONF_UNKNOWN_PROPERTY = 3,
    CONF_BAD_ARGUMENT = 4,
    CONF_NOT_SUPPORTED = 5,
    CONF_FAILED = 6,
};

/* One audio device, 16 bytes, as GetDeviceById fills it. */
typedef struct ConfAudioDevice {
    uint32_t id;    /* the library's own number for the device */
    uint32_t type;  /* CONF_TYPE_* */
    uint32_t flow;  /* CONF_FLOW_* */
    uint32_t state; /* CONF_STATE_* */
} ConfAudioDevice;

typedef int (*ConfLibInitFn)(void);
typedef int (*CreateDeviceListFn)(void);
typedef int (*GetDeviceCountFn)(int flow, uint32_t* count);
typedef int (*GetDeviceByIdFn)(int flow, uint32_t index, ConfAudioDevice* device);
/* `property` is UTF-8. `first` points to the first buffer's pointer, `second`
 * to the second buffer's pointer or is null. */
typedef int (*PropertyControlFn)(ConfAudioDevice device, const char* property, void** first,
                                 void** second, int direction);

/* Optional: names the headset before ConfLibInit, by the path of its HID
 * interface ("/dev/hidraw3#vid_..."; "sim/..." for the simulated headset,
 * which the library then keeps in memory). */
typedef int (*ConfLibSetTargetFn)(const char* hidPath);
/* Optional: commands to the simulated headset (faults, the write log); the
 * reply is NUL-terminated text within replySize bytes. */
typedef int (*ConfLibSimControlFn)(const char* command, char* reply, uint32_t replySize);

#ifdef __cplusplus
}
#endif

#endif
