/*
 * Vector table and reset handler: C needs .data copied from flash and .bss zeroed before main.
 */
#include <stdint.h>

extern uint32_t _data_start, _data_end, _data_load, _bss_start, _bss_end, _stack_top;

int main(void);
void Reset_Handler(void);
void SysTick_Handler(void);
void UART0_Handler(void);

/* A fault or an interrupt nobody expects stops here, where a debugger finds it. */
static void Default_Handler(void) {
    for (;;) {
    }
}

void Reset_Handler(void) {
    const uint32_t* from = &_data_load;
    uint32_t* to;

    for (to = &_data_start; to < &_data_end; to++) {
        *to = *from++;
    }
    for (to = &_bss_start; to < &_bss_end; to++) {
        *to = 0;
    }
    main();
    Default_Handler();
}

typedef void (*Vector)(void);

/* The core's 16 entries, then the device interrupts up to UART0 (IRQ 5), the last one used. */
__attribute__((section(".vectors"), used)) static const Vector vectors[16 + 6] = {
    (Vector)(uintptr_t)&_stack_top,
    Reset_Handler,
    Default_Handler, /* NMI */
    Default_Handler, /* hard fault */
    Default_Handler, /* memory management fault */
    Default_Handler, /* bus fault */
    Default_Handler, /* usage fault */
    0,
    0,
    0,
    0,
    Default_Handler, /* SVCall */
    Default_Handler, /* debug monitor */
    0,
    Default_Handler, /* PendSV */
    SysTick_Handler,
    Default_Handler, /* IRQ 0: GPIO port A */
    Default_Handler, /* IRQ 1: GPIO port B */
    Default_Handler, /* IRQ 2: GPIO port C */
    Default_Handler, /* IRQ 3: GPIO port D */
    Default_Handler, /* IRQ 4: GPIO port E */
    UART0_Handler,   /* IRQ 5 */
};
