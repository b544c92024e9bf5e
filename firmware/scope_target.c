/*
 * Scope link, reference target firmware (portable C99).
 *
 * The PC sends one address frame with four 32-bit target addresses (least significant byte
 * first); from then on the target sends, once per sampling period, a sample frame with the
 * 16-bit values at those addresses (low byte first).
 *
 *   checksum mode   PC -> target  17 bytes: 16 address bytes, sum of bytes 0..15 (8 bits)
 *                   target -> PC   9 bytes:  8 data bytes,    sum of bytes 0..7
 *   CRC16 mode      PC -> target  18 bytes: 16 address bytes, CRC_CHECK(0..15) low, high
 *                   target -> PC  10 bytes:  8 data bytes,    CRC_CHECK(0..7) low, high
 *
 * Wiring it up on a board:
 *   - UART receive interrupt:   scope_receive(received byte);
 *     (a board that speaks one mode only may call scope_receive_sum or scope_receive_crc)
 *   - UART transmit interrupt:  scope_transmit();  (fires when the transmit register is empty)
 *   - periodic timer interrupt: scope_monitor();   (the sampling period, e.g. 1 ms)
 *   - supply scope_board_send() and scope_board_tx_interrupt() for your UART.
 * Give the three interrupts the same priority (or disable the others inside each), so the
 * routines never interrupt one another.
 *
 * Both receivers see every byte, and the target answers in the mode of the address frame it
 * accepted last. When one byte completes a valid frame in both modes, CRC16 wins, because the
 * CRC16 receiver runs second.
 *
 * The extension (leave it out with SCOPE_EXTENSION=0): the PC may also send commands, frames of
 * the address frame's length whose trailer is inverted (sum ^ 0xFF, CRC ^ 0xFFFF) and whose
 * first byte is 0x5A; a target without the extension drops them as damaged address frames.
 * The target answers with replies, frames of the sample frame's length, first byte 0xA5, trailer
 * inverted. Commands: HELLO (answered INFO, PERIOD), WRITE (a variable; answered WRITTEN with
 * the value read back), RECORD (samples at every D-th monitor call into RAM, triggered here,
 * answered ARMED, TRIGGERED, then DATA, the burst's sample frames and END) and ABORT.
 * Replies start at the next monitor call, before any live frame. Build options:
 *   SCOPE_RECORDER_SAMPLES   recorder capacity, samples of 8 bytes, up to 65535 (default 0:
 *                            no recorder)
 *   SCOPE_MONITOR_PERIOD_NS  the monitor period the PC is told (default 0: not known)
 *   SCOPE_WRITE_CHECKED_BY_BOARD  supply scope_board_may_write() to refuse addresses (default:
 *                            any aligned address may be written)
 *
 * Cost on a Cortex-M3 (arm-none-eabi-gcc 12, -mthumb -Os, this file alone):
 *   without the extension      568 bytes flash,  72 bytes RAM
 *   extension, no recorder    1176 bytes flash, 140 bytes RAM
 *   extension and recorder    2016 bytes flash, 172 bytes RAM + 8 bytes per sample
 *                             (4096 samples: 32940 bytes RAM)
 */
#include "scope_target.h"

#include <string.h>

/* Reads the 16-bit value at a target address: a plain pointer read. Where memory is not
 * reachable that way, define SCOPE_READ_THROUGH_BOARD (compiler option) and supply
 * scope_board_read() and scope_board_write(); the PC's simulated target does so to reach its
 * demo memory map. */
#ifdef SCOPE_READ_THROUGH_BOARD
#define SCOPE_READ16(address) ((uint16_t)scope_board_read(address, 2))
#else
#define SCOPE_READ16(address) (*(const volatile uint16_t*)(uintptr_t)(address))
#endif

#ifndef SCOPE_EXTENSION
#define SCOPE_EXTENSION 1
#endif
#ifndef SCOPE_RECORDER_SAMPLES
#define SCOPE_RECORDER_SAMPLES 0
#endif
#ifndef SCOPE_MONITOR_PERIOD_NS
#define SCOPE_MONITOR_PERIOD_NS 0
#endif
#ifndef SCOPE_WRITE_CHECKED_BY_BOARD
#define scope_board_may_write(address) 1 /* any address may be written */
#endif

#define SUM_REQUEST_LENGTH 17
#define CRC_REQUEST_LENGTH 18
#define SUM_REPLY_LENGTH 9
#define CRC_REPLY_LENGTH 10
#define RX_IDLE_RESTART 500 /* monitor periods without a byte that restart reception */

#define COMMAND_START 0x5A /* first byte of a command */
#define REPLY_START 0xA5   /* first byte of a reply */
#define CMD_HELLO 0x01
#define CMD_WRITE 0x02
#define CMD_RECORD 0x03
#define CMD_ABORT 0x04
#define REPLY_INFO 0x81
#define REPLY_PERIOD 0x82
#define REPLY_WRITTEN 0x83
#define REPLY_ARMED 0x84
#define REPLY_TRIGGERED 0x85
#define REPLY_DATA 0x86
#define REPLY_END 0x87
#define REPLY_ABORTED 0x88
#define ABORTED_BY_ABORT 0
#define ABORTED_BY_ADDRESSES 1
#define ABORTED_BAD_ARGUMENTS 2
#define REPLY_QUEUE 8   /* replies waiting to go out */
#define NO_TRIGGER 0xFF /* RECORD's trigger channel: start at once */
#define EDGE_RISING 0
#define EDGE_FALLING 1
#define EDGE_EITHER 2
#define REC_IDLE 0
#define REC_FILLING 1 /* ARMED: sampling, waiting for the trigger or the last sample */
#define REC_DATA 2    /* the burst is complete: DATA goes out next */
#define REC_SENDING 3 /* DATA is out: the burst's frames, then END */

/* The whole state, in one block: on a board simply RAM; a PC host that runs several targets
 * saves and restores it around each call (scope_state_save, scope_state_restore). */
static struct {
    uint8_t rx_sum_buffer[SUM_REQUEST_LENGTH]; /* checksum address frame being received */
    uint8_t rx_sum_count;
    uint8_t rx_crc_buffer[CRC_REQUEST_LENGTH]; /* CRC16 address frame being received */
    uint8_t rx_crc_count;
    uint16_t rx_idle; /* monitor periods since the last received byte */
    uint32_t addr1;   /* the four watched addresses */
    uint32_t addr2;
    uint32_t addr3;
    uint32_t addr4;
    uint8_t mode; /* SCOPE_MODE_SUM or SCOPE_MODE_CRC: the last accepted frame from the PC */
    uint8_t tx_buffer[CRC_REPLY_LENGTH]; /* the frame going out */
    uint8_t tx_length;
    uint8_t tx_count; /* bytes of tx_buffer handed to the UART */
    uint8_t tx_busy;  /* 1 from the first byte until the UART has taken the last one */
#if SCOPE_EXTENSION
    uint8_t sum_command; /* the checksum receiver's last frame was a command */
    uint8_t greeted;     /* HELLO came after the last address frame */
    uint8_t sum_held;    /* rx_sum_buffer passed its test but may be a CRC16 command's start */
    uint8_t replies[REPLY_QUEUE][8]; /* payloads of the replies waiting, oldest at reply_head */
    uint8_t reply_head;
    uint8_t reply_count;
#if SCOPE_RECORDER_SAMPLES > 0
    struct {
        uint8_t phase;    /* REC_IDLE, REC_FILLING, REC_DATA or REC_SENDING */
        uint16_t samples; /* N: the burst's length, also the ring's */
        uint16_t divider; /* D: a sample every D-th monitor call */
        uint8_t channel;  /* trigger channel 0..3, or NO_TRIGGER */
        uint8_t edge;
        int32_t level;       /* the trigger compare, in the channel's reading */
        uint16_t hysteresis; /* an edge arms only beyond level -/+ hysteresis */
        uint8_t is_unsigned; /* the trigger channel's words read as unsigned */
        uint16_t pre;        /* P: samples kept before the trigger sample */
        uint16_t countdown;  /* monitor calls until the next sample */
        uint16_t next;       /* ring slot of the next sample */
        uint16_t held;       /* samples in the ring, at most N */
        uint8_t rising_armed;
        uint8_t falling_armed;
        uint8_t triggered;
        uint16_t left; /* once triggered: samples still to take */
        uint16_t sent; /* sample frames of the burst sent */
        uint16_t ring[SCOPE_RECORDER_SAMPLES][4];
    } rec;
#endif
#endif
} scope;

uint16_t CRC_CHECK(const uint8_t* Buf, uint8_t CRC_CNT) {
    uint16_t crc = 0xFFFF;
    uint8_t i;
    uint8_t bit;

    for (i = 0; i < CRC_CNT; i++) {
        crc ^= Buf[i];
        for (bit = 0; bit < 8; bit++) {
            if (crc & 1) {
                crc = (uint16_t)((crc >> 1) ^ 0xA001);
            } else {
                crc = (uint16_t)(crc >> 1);
            }
        }
    }
    return crc;
}

static uint8_t sum8(const uint8_t* buffer, uint8_t count) {
    uint8_t sum = 0;
    uint8_t i;

    for (i = 0; i < count; i++) {
        sum = (uint8_t)(sum + buffer[i]);
    }
    return sum;
}

/* Four bytes, least significant first. */
static uint32_t address_at(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

#if SCOPE_EXTENSION
static void stop_recording(uint8_t reason);
static void take_command(const uint8_t* frame, uint8_t mode);
#endif

static void take_addresses(const uint8_t* frame, uint8_t mode) {
    scope.addr1 = address_at(&frame[0]);
    scope.addr2 = address_at(&frame[4]);
    scope.addr3 = address_at(&frame[8]);
    scope.addr4 = address_at(&frame[12]);
    scope.mode = mode;
#if SCOPE_EXTENSION
    scope.greeted = 0;
    stop_recording(ABORTED_BY_ADDRESSES); /* its samples would mix old and new addresses */
#endif
}

#if SCOPE_EXTENSION
/* The first 17 bytes of a CRC16 command pass the checksum test by chance once in 256 commands.
 * While a PC speaks the extension in CRC16 mode, a checksum address frame that starts like a
 * command is held until the next byte tells: if that byte completes a CRC16 frame, the 17 bytes
 * were its start; otherwise (or when the line falls idle) they were addresses after all. */
static uint8_t may_be_crc_command(const uint8_t* frame) {
    return scope.greeted && scope.mode == SCOPE_MODE_CRC && frame[0] == COMMAND_START;
}

static void settle_held_sum(uint8_t next_byte) {
    uint16_t crc;
    uint16_t trailer;

    scope.sum_held = 0;
    if (scope.rx_crc_count == CRC_REQUEST_LENGTH - 1) {
        crc = CRC_CHECK(scope.rx_crc_buffer, 16);
        trailer = (uint16_t)(scope.rx_crc_buffer[16] | ((uint16_t)next_byte << 8));
        if (crc == trailer || (crc ^ trailer) == 0xFFFF) {
            return;
        }
    }
    take_addresses(scope.rx_sum_buffer, SCOPE_MODE_SUM);
}
#endif

void scope_init(void) {
    memset(&scope, 0, sizeof scope);
    scope.mode = SCOPE_MODE_SUM;
}

void scope_receive_sum(uint8_t byte) {
    uint8_t sum;

    scope.rx_idle = 0;
    scope.rx_sum_buffer[scope.rx_sum_count++] = byte;
    if (scope.rx_sum_count == SUM_REQUEST_LENGTH) {
        scope.rx_sum_count = 0;
        /* A frame that fails the test is dropped; the previous addresses stay. */
        sum = sum8(scope.rx_sum_buffer, 16);
        if (sum == scope.rx_sum_buffer[16]) {
#if SCOPE_EXTENSION
            if (may_be_crc_command(scope.rx_sum_buffer)) {
                scope.sum_held = 1;
            } else
#endif
                take_addresses(scope.rx_sum_buffer, SCOPE_MODE_SUM);
        }
#if SCOPE_EXTENSION
        scope.sum_command = (sum ^ scope.rx_sum_buffer[16]) == 0xFF;
        if (scope.sum_command) {
            take_command(scope.rx_sum_buffer, SCOPE_MODE_SUM);
        }
#endif
    }
}

void scope_receive_crc(uint8_t byte) {
    uint16_t crc;
    uint16_t trailer;

    scope.rx_idle = 0;
    scope.rx_crc_buffer[scope.rx_crc_count++] = byte;
    if (scope.rx_crc_count == CRC_REQUEST_LENGTH) {
        scope.rx_crc_count = 0;
        crc = CRC_CHECK(scope.rx_crc_buffer, 16);
        trailer = (uint16_t)(scope.rx_crc_buffer[16] | ((uint16_t)scope.rx_crc_buffer[17] << 8));
        if (crc == trailer) {
            take_addresses(scope.rx_crc_buffer, SCOPE_MODE_CRC);
        }
#if SCOPE_EXTENSION
        /* A CRC16 command whose first 17 bytes the checksum receiver took as the same command
         * one byte ago (its trailer passed by chance) is done already: only its mode counts. */
        else if ((crc ^ trailer) == 0xFFFF && scope.rx_sum_count == 1 && scope.sum_command) {
            scope.mode = SCOPE_MODE_CRC;
        } else if ((crc ^ trailer) == 0xFFFF) {
            take_command(scope.rx_crc_buffer, SCOPE_MODE_CRC);
        }
        /* A PC speaking CRC16 sends frames back to back (addresses, then HELLO): the checksum
         * receiver starts with the next frame too, or its 17 bytes across two frames could pass
         * its test and replace the addresses. */
        if (crc == trailer || (crc ^ trailer) == 0xFFFF) {
            scope.rx_sum_count = 0;
        }
#endif
    }
}

void scope_receive(uint8_t byte) {
#if SCOPE_EXTENSION
    if (scope.sum_held) {
        settle_held_sum(byte);
    }
#endif
    scope_receive_sum(byte);
    scope_receive_crc(byte); /* second, so CRC16 wins when the byte completes both */
}

/* Appends the trailer of the current mode to the 8 bytes in tx_buffer; replies carry it
 * inverted. */
static void seal_frame(uint8_t invert) {
    uint16_t crc;

    if (scope.mode == SCOPE_MODE_CRC) {
        crc = (uint16_t)(CRC_CHECK(scope.tx_buffer, 8) ^ (invert ? 0xFFFF : 0));
        scope.tx_buffer[8] = (uint8_t)(crc & 0xFF);
        scope.tx_buffer[9] = (uint8_t)(crc >> 8);
        scope.tx_length = CRC_REPLY_LENGTH;
    } else {
        scope.tx_buffer[8] = (uint8_t)(sum8(scope.tx_buffer, 8) ^ (invert ? 0xFF : 0));
        scope.tx_length = SUM_REPLY_LENGTH;
    }
    scope.tx_count = 0;
}

static void put_value(uint8_t channel, uint16_t value) {
    scope.tx_buffer[2 * channel] = (uint8_t)(value & 0xFF);
    scope.tx_buffer[2 * channel + 1] = (uint8_t)(value >> 8);
}

#if SCOPE_EXTENSION
/* Little-endian fields of commands and replies. */
static void put16(uint8_t* bytes, uint16_t value) {
    bytes[0] = (uint8_t)(value & 0xFF);
    bytes[1] = (uint8_t)(value >> 8);
}

static void put32(uint8_t* bytes, uint32_t value) {
    put16(&bytes[0], (uint16_t)(value & 0xFFFF));
    put16(&bytes[2], (uint16_t)(value >> 16));
}

/* A reply's payload: start byte and code, the arguments zero. */
static void new_reply(uint8_t* payload, uint8_t code) {
    memset(payload, 0, 8);
    payload[0] = REPLY_START;
    payload[1] = code;
}

/* Queues a reply; the monitor routine starts it. A PC sends one command at a time, so the
 * queue only overflows when flooded: the newest reply is then dropped. */
static void reply(const uint8_t* payload) {
    if (scope.reply_count < REPLY_QUEUE) {
        memcpy(scope.replies[(scope.reply_head + scope.reply_count) % REPLY_QUEUE], payload, 8);
        scope.reply_count++;
    }
}

static void reply_code(uint8_t code, uint8_t argument) {
    uint8_t payload[8];

    new_reply(payload, code);
    payload[2] = argument;
    reply(payload);
}

/* Memory access of 1, 2 or 4 bytes, for WRITE. */
static uint32_t read_at(uint32_t address, uint8_t size) {
#ifdef SCOPE_READ_THROUGH_BOARD
    return scope_board_read(address, size);
#else
    if (size == 1) {
        return *(const volatile uint8_t*)(uintptr_t)address;
    }
    if (size == 2) {
        return *(const volatile uint16_t*)(uintptr_t)address;
    }
    return *(const volatile uint32_t*)(uintptr_t)address;
#endif
}

static void write_at(uint32_t address, uint8_t size, uint32_t value) {
#ifdef SCOPE_READ_THROUGH_BOARD
    scope_board_write(address, size, value);
#else
    if (size == 1) {
        *(volatile uint8_t*)(uintptr_t)address = (uint8_t)value;
    } else if (size == 2) {
        *(volatile uint16_t*)(uintptr_t)address = (uint16_t)value;
    } else {
        *(volatile uint32_t*)(uintptr_t)address = value;
    }
#endif
}

static void write_command(const uint8_t* frame) {
    const uint32_t address = address_at(&frame[2]);
    const uint8_t size = frame[6];
    uint8_t payload[8];

    new_reply(payload, REPLY_WRITTEN);
    payload[3] = size;
    if (size != 1 && size != 2 && size != 4) {
        payload[2] = 2; /* bad size */
    } else if (address % size != 0 || !scope_board_may_write(address)) {
        payload[2] = 1; /* address refused: unaligned, or by the board */
    } else {
        write_at(address, size, address_at(&frame[7]));
        put32(&payload[4], read_at(address, size));
    }
    reply(payload);
}

#if SCOPE_RECORDER_SAMPLES > 0
static uint16_t get16(const uint8_t* bytes) {
    return (uint16_t)(bytes[0] | ((uint16_t)bytes[1] << 8));
}

static void record_command(const uint8_t* frame) {
    const uint16_t samples = get16(&frame[2]);
    const uint16_t divider = get16(&frame[4]);
    const uint16_t pre = get16(&frame[10]);

    if (samples < 1 || samples > SCOPE_RECORDER_SAMPLES || divider < 1 ||
        (frame[6] > 3 && frame[6] != NO_TRIGGER) || frame[7] > EDGE_EITHER || pre >= samples) {
        reply_code(REPLY_ABORTED, ABORTED_BAD_ARGUMENTS); /* a recording going on goes on */
        return;
    }
    stop_recording(ABORTED_BY_ABORT); /* a new RECORD replaces one going on */
    memset(&scope.rec, 0, sizeof scope.rec - sizeof scope.rec.ring); /* the ring comes last */
    scope.rec.samples = samples;
    scope.rec.divider = divider;
    scope.rec.channel = frame[6];
    scope.rec.edge = frame[7];
    scope.rec.is_unsigned = frame[14] & 1;
    scope.rec.level =
        scope.rec.is_unsigned ? (int32_t)get16(&frame[8]) : (int32_t)(int16_t)get16(&frame[8]);
    scope.rec.pre = pre;
    scope.rec.hysteresis = get16(&frame[12]);
    if (scope.rec.channel == NO_TRIGGER) {
        scope.rec.triggered = 1;
        scope.rec.left = samples;
    }
    scope.rec.phase = REC_FILLING;
    reply_code(REPLY_ARMED, 0);
}

/* Whether this word of the trigger channel completes an edge the recording waits for. The same
 * rule as the PC's trigger: an edge counts only once the signal was beyond the level by the
 * hysteresis on the other side. */
static uint8_t edge_at(uint16_t word) {
    const int32_t value = scope.rec.is_unsigned ? (int32_t)word : (int32_t)(int16_t)word;
    const int32_t level = scope.rec.level;
    uint8_t edge = 0;

    if (value < level - scope.rec.hysteresis) {
        scope.rec.rising_armed = 1;
    } else if (scope.rec.rising_armed && value >= level) {
        scope.rec.rising_armed = 0;
        edge |= scope.rec.edge != EDGE_FALLING;
    }
    if (value >= level + scope.rec.hysteresis) {
        scope.rec.falling_armed = 1;
    } else if (scope.rec.falling_armed && value < level) {
        scope.rec.falling_armed = 0;
        edge |= scope.rec.edge != EDGE_RISING;
    }
    return edge;
}

static void record_sample(const uint16_t* words) {
    scope.rec.countdown = (uint16_t)(scope.rec.divider - 1);
    memcpy(scope.rec.ring[scope.rec.next], words, sizeof scope.rec.ring[0]);
    scope.rec.next = (uint16_t)((scope.rec.next + 1) % scope.rec.samples);
    /* The trigger sample needs P samples before it in the ring. */
    if (!scope.rec.triggered && edge_at(words[scope.rec.channel]) &&
        scope.rec.held >= scope.rec.pre) {
        scope.rec.triggered = 1;
        scope.rec.left = (uint16_t)(scope.rec.samples - scope.rec.pre);
        reply_code(REPLY_TRIGGERED, 0);
    }
    if (scope.rec.held < scope.rec.samples) {
        scope.rec.held++;
    }
    if (scope.rec.triggered && --scope.rec.left == 0) {
        scope.rec.phase = REC_DATA; /* the ring is full, its oldest sample at next */
    }
}

/* Puts the burst's next frame into tx_buffer: DATA, the N sample frames, END. */
static void next_burst_frame(void) {
    uint16_t slot;
    uint8_t channel;

    if (scope.rec.phase == REC_DATA) {
        new_reply(scope.tx_buffer, REPLY_DATA);
        put16(&scope.tx_buffer[2], scope.rec.samples);
        put16(&scope.tx_buffer[4], scope.rec.channel == NO_TRIGGER ? 0xFFFF : scope.rec.pre);
        put16(&scope.tx_buffer[6], scope.rec.divider);
        scope.rec.phase = REC_SENDING;
        scope.rec.sent = 0;
        seal_frame(1);
    } else if (scope.rec.sent < scope.rec.samples) {
        slot = (uint16_t)((scope.rec.next + scope.rec.sent) % scope.rec.samples);
        for (channel = 0; channel < 4; channel++) {
            put_value(channel, scope.rec.ring[slot][channel]);
        }
        scope.rec.sent++;
        seal_frame(0);
    } else {
        new_reply(scope.tx_buffer, REPLY_END);
        scope.rec.phase = REC_IDLE;
        seal_frame(1);
    }
}
#endif

/* Ends a recording that is armed, filling or sending; the PC learns why. */
static void stop_recording(uint8_t reason) {
#if SCOPE_RECORDER_SAMPLES > 0
    if (scope.rec.phase != REC_IDLE) {
        scope.rec.phase = REC_IDLE;
        reply_code(REPLY_ABORTED, reason);
    }
#else
    (void)reason;
#endif
}

static void take_command(const uint8_t* frame, uint8_t mode) {
    uint8_t payload[8];

    if (frame[0] != COMMAND_START || frame[1] < CMD_HELLO || frame[1] > CMD_ABORT) {
        return; /* not a command of this version: nothing to answer with */
    }
    scope.mode = mode; /* replies and frames go out in the mode the PC speaks */
    switch (frame[1]) {
        case CMD_HELLO:
            scope.greeted = 1;
            new_reply(payload, REPLY_INFO);
            payload[2] = 1;                                        /* extension version */
            payload[3] = SCOPE_RECORDER_SAMPLES > 0 ? 0x03 : 0x01; /* WRITE, RECORD */
            put16(&payload[4], SCOPE_RECORDER_SAMPLES);
            reply(payload);
            new_reply(payload, REPLY_PERIOD);
            put32(&payload[2], SCOPE_MONITOR_PERIOD_NS);
            reply(payload);
            break;
        case CMD_WRITE:
            write_command(frame);
            break;
        case CMD_RECORD:
#if SCOPE_RECORDER_SAMPLES > 0
            record_command(frame);
#else
            reply_code(REPLY_ABORTED, ABORTED_BAD_ARGUMENTS); /* no capacity for any N */
#endif
            break;
        case CMD_ABORT:
#if SCOPE_RECORDER_SAMPLES > 0
            if (scope.rec.phase != REC_IDLE) {
                stop_recording(ABORTED_BY_ABORT);
                break;
            }
#endif
            reply_code(REPLY_ABORTED, ABORTED_BY_ABORT); /* answered even with nothing to end */
            break;
    }
}

/* Puts the next extension frame into tx_buffer: the burst once it goes out (back to back,
 * replies wait for END), else the oldest reply, else DATA of a burst ready to go. Returns 0
 * when there is none. */
static uint8_t next_extension_frame(void) {
#if SCOPE_RECORDER_SAMPLES > 0
    if (scope.rec.phase == REC_SENDING) {
        next_burst_frame();
        return 1;
    }
#endif
    if (scope.reply_count > 0) {
        memcpy(scope.tx_buffer, scope.replies[scope.reply_head], 8);
        scope.reply_head = (uint8_t)((scope.reply_head + 1) % REPLY_QUEUE);
        scope.reply_count--;
        seal_frame(1);
        return 1;
    }
#if SCOPE_RECORDER_SAMPLES > 0
    if (scope.rec.phase == REC_DATA) {
        next_burst_frame();
        return 1;
    }
#endif
    return 0;
}
#endif

/* Starts sending tx_buffer: the first byte now, the transmit interrupt sends the rest. */
static void start_frame(void) {
    scope.tx_busy = 1;
    scope.tx_count = 1;
    scope_board_send(scope.tx_buffer[0]);
    scope_board_tx_interrupt(1);
}

void scope_transmit(void) {
    if (scope.tx_count < scope.tx_length) {
        scope_board_send(scope.tx_buffer[scope.tx_count++]);
    }
#if SCOPE_EXTENSION
    else if (next_extension_frame()) {
        scope_board_send(scope.tx_buffer[scope.tx_count++]); /* replies and bursts chain */
    }
#endif
    else {
        /* The UART has taken the last byte: the buffer is free for the next frame. */
        scope_board_tx_interrupt(0);
        scope.tx_busy = 0;
    }
}

static void read_words(uint16_t* words) {
    words[0] = SCOPE_READ16(scope.addr1);
    words[1] = SCOPE_READ16(scope.addr2);
    words[2] = SCOPE_READ16(scope.addr3);
    words[3] = SCOPE_READ16(scope.addr4);
}

void scope_monitor(void) {
    uint16_t words[4];
    uint8_t have_words = 0;

    /* A frame cut short (noise, a PC that stopped half-way) must not shift every later one. */
    if (scope.rx_idle < RX_IDLE_RESTART) {
        scope.rx_idle++;
        if (scope.rx_idle == RX_IDLE_RESTART) {
#if SCOPE_EXTENSION
            if (scope.sum_held) {
                scope.sum_held = 0;
                take_addresses(scope.rx_sum_buffer, SCOPE_MODE_SUM);
            }
#endif
            scope.rx_sum_count = 0;
            scope.rx_crc_count = 0;
        }
    }

#if SCOPE_RECORDER_SAMPLES > 0
    /* The recorder samples whatever the line does; a live frame shows the same words. */
    if (scope.rec.phase == REC_FILLING) {
        if (scope.rec.countdown == 0) {
            read_words(words);
            have_words = 1;
            record_sample(words);
        } else {
            scope.rec.countdown--;
        }
    }
#endif

    /* A slow line cannot carry a frame every period: skip this sample rather than overwrite
     * a frame that is still going out. */
    if (scope.tx_busy) {
        return;
    }
#if SCOPE_EXTENSION
    if (next_extension_frame()) {
        start_frame(); /* replies go out before live frames */
        return;
    }
#endif
    if (!have_words) {
        read_words(words);
    }
    put_value(0, words[0]);
    put_value(1, words[1]);
    put_value(2, words[2]);
    put_value(3, words[3]);
    seal_frame(0);
    start_frame();
}

size_t scope_state_size(void) {
    return sizeof scope;
}

void scope_state_save(void* to) {
    memcpy(to, &scope, sizeof scope);
}

void scope_state_restore(const void* from) {
    memcpy(&scope, from, sizeof scope);
}
