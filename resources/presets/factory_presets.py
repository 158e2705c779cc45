"""Sound design of the 68 factory presets, in catalogue order.

Each preset names only what it changes from the layout defaults (choices by label). Reminders of
how the voice reads these (values in the parameters' own units):
  - DCW depth 0 turns every warped shape into a plain cosine; the DCW envelope times the depth is
    the warp, and the resonant shapes (ressaw, restriangle, restrapezoid, respulse) sweep their
    formant with it. High notes lose warp on their own (anti-alias limit).
  - Oscillator 2 sits at -60 dB by default; reese spread and stereo width detune its left and right
    copies apart, reese beat adds Hz against the left copy and subtracts on the right at full spread.
  - Matrix scales: cutoff, pitch, filter env 48 semitones; drive 24 dB; levels 60 dB; detune 100
    cents; an "amp" slot multiplies the gain by (1 - |a|) + |a| x source.
  - Sync divisions: lfo_sync_rate(row) gives the rate knob value for row 0 "1/1" ... 9 "1/32".
Delay times are written for 120 BPM: 125 ms 1/16, 250 ms 1/8, 375 ms dotted 1/8, 500 ms 1/4.
"""

from parameter_layout import LAYOUT, lfo_sync_rate

# The controls every preset is built on: the init preset stores exactly these 76, and the other
# presets fill up to 76 stored values from them.
_NOT_CORE = {
    "osc1Semitone", "osc1Fine", "osc2Semitone", "osc2Fine",
    "subOctave", "subSemitone", "subFine", "subDriveSend", "subRouting",
    "driveMix", "drivePosition", "feedbackAmount", "feedbackTone", "feedbackPosition",
    "filterEnabled", "phaseMix", "phaseStereo", "phaseNotch", "stereoWidth",
    "reeseBeat", "reeseSpread", "reeseLock", "pdMorphAmount", "monoLowEnabled", "monoLowFreq",
    "lfoSyncBpm", "lfo1Retrig",
}
_NOT_CORE_PREFIXES = ("mbd", "modFx", "postEq", "delay", "reverb", "crush",
                      "mod5", "mod6", "mod7", "mod8", "matrix5", "matrix6", "matrix7", "matrix8")
INIT_CORE_IDS = [p.id for p in LAYOUT
                 if p.id not in _NOT_CORE and not p.id.startswith(_NOT_CORE_PREFIXES)]
assert len(INIT_CORE_IDS) == 76


def envelope(prefix, attack, decay, sustain, release):
    return {prefix + "Attack": attack, prefix + "Decay": decay,
            prefix + "Sustain": sustain, prefix + "Release": release}


def dcw(osc, depth, attack, decay, sustain, release):
    """Depth and envelope of an oscillator's DCW (its brightness or formant sweep)."""
    settings = envelope(f"osc{osc}Dcw", attack, decay, sustain, release)
    settings[f"osc{osc}DcwDepth"] = depth
    return settings


def held_dcw(osc, depth):
    """A steady warp at the given depth: the DCW envelope rises in 5 ms, holds at full, falls in 0.3 s."""
    return dcw(osc, depth, 0.005, 0.5, 1.0, 0.3)


def amp(attack, decay, sustain, release):
    return envelope("amp", attack, decay, sustain, release)


def filter_env(attack, decay, sustain, release):
    return envelope("filter", attack, decay, sustain, release)


def mods(*slots):
    """Matrix slots from 1 on: (source, destination, amount) or (..., "exp")."""
    settings = {}
    for n, slot in enumerate(slots, start=1):
        source, destination, amount = slot[:3]
        settings.update({f"mod{n}Source": source, f"mod{n}Dest": destination, f"mod{n}Amount": amount,
                         f"matrix{n}Curve": slot[3] if len(slot) > 3 else "lin"})
    return settings


def lfo(rate, depth, shape="sine", phase=0.0):
    return {"lfo1Rate": rate, "lfo1Depth": depth, "lfo1Shape": shape, "lfo1Phase": phase}


def synced_lfo(row, depth, shape="sine", phase=0.0, retrig=False):
    settings = lfo(lfo_sync_rate(row), depth, shape, phase)
    settings["lfo1Sync"] = "sync"
    if retrig:
        settings["lfo1Retrig"] = "retrig"
    return settings


def delay(time_ms, feedback, mix, tone=6000, ping_pong=False):
    return {"delayEnable": 1, "delayTimeMs": time_ms, "delayFeedback": feedback, "delayMix": mix,
            "delayTone": tone, "delayPingPong": "ping-pong" if ping_pong else "stereo"}


def reverb(mix, decay, damping=0.4, predelay=10):
    return {"reverbEnable": 1, "reverbMix": mix, "reverbDecay": decay, "reverbDamping": damping,
            "reverbPredelayMs": predelay}


def chorus(mix, depth=0.5, rate=0.6):
    return {"modFxEnable": 1, "modFxMode": "chorus", "modFxMix": mix, "modFxDepth": depth, "modFxRate": rate}


def flanger(mix, depth, feedback, rate):
    return {"modFxEnable": 1, "modFxMode": "flanger", "modFxMix": mix, "modFxDepth": depth,
            "modFxFeedback": feedback, "modFxRate": rate}


def phaser(mix, depth, feedback, rate):
    return {"modFxEnable": 1, "modFxMode": "phaser", "modFxMix": mix, "modFxDepth": depth,
            "modFxFeedback": feedback, "modFxRate": rate}


def crusher(bits, rate_hz, mix, jitter=0.0):
    return {"crushEnable": 1, "crushBits": bits, "crushRateHz": rate_hz, "crushMix": mix, "crushJitter": jitter}


def sub(level, octave="-1", post_filter=False, **extra):
    settings = {"subLevel": level, "subOctave": octave}
    if post_filter:
        settings["subRouting"] = "post filter"
    settings.update(extra)
    return settings


def preset(xml, description, *parts, flagship=False, display=None, legacy_stereo=False):
    params = {}
    for part in parts:
        params.update(part)
    entry = {"xml": xml, "description": description, "params": params,
             "flagship": flagship, "legacy_stereo": legacy_stereo}
    if display:
        entry["display"] = display
    return entry


INIT = [
    preset("init_clean.xml",
           "A plain sine, nothing moving · oscillator 1 at zero DCW, velocity on the level, every section neutral",
           {"ampRelease": 0.18, "mod1Amount": 0.4},
           legacy_stereo=True),
    preset("init_shape.xml",
           "A bright saw that settles to a softer tone · oscillator 1's DCW envelope sweeping the phase warp",
           dcw(1, 0.75, 0.002, 0.45, 0.35, 0.3),
           {"filterCutoff": 9000, "stereoWidth": 0},
           amp(0.005, 0.3, 0.85, 0.2), mods(("velocity", "amp", 0.4))),
    preset("init_reese.xml",
           "Two saws drifting in and out of phase · detuned oscillator 2 with reese beat and spread over a clean sub",
           held_dcw(1, 0.7), held_dcw(2, 0.7),
           {"osc2Level": -1, "osc2Detune": 9, "reeseBeat": 0.8, "reeseSpread": 0.35, "stereoWidth": 0,
            "filterCutoff": 1600, "filterReso": 0.1, "outputGain": -9},
           sub(-10, "0", post_filter=True), amp(0.005, 0.3, 1.0, 0.15)),
    preset("init_sub.xml",
           "A deep sine sub with a little body above it · sine sub an octave down under a lightly warped oscillator 1",
           held_dcw(1, 0.18),
           {"osc1Level": -8, "filterCutoff": 600, "monoLowFreq": 160},
           sub(-4), amp(0.005, 0.2, 1.0, 0.12), legacy_stereo=True),
]

BASS_REESE = [
    preset("reese_classic.xml",
           "The drum and bass reese: two saws beating slowly, dark and wide at the top, mono below · "
           "reese beat 0.9 Hz and half spread on a ladder with a slow LFO, sub after the filter",
           dcw(1, 0.8, 0.005, 0.6, 1.0, 0.3), dcw(2, 0.75, 0.005, 0.6, 1.0, 0.3),
           {"osc2Level": -1, "osc2Detune": 12, "reeseBeat": 0.9, "reeseSpread": 0.5, "oscDrift": 0.15,
            "stereoWidth": 0, "filterCutoff": 700, "filterReso": 0.22, "filterEnvAmount": 14,
            "drive": 6, "driveAutoMakeup": 1, "glideTime": 0.05, "legato": 1, "outputGain": -6},
           filter_env(0.005, 0.7, 0.35, 0.3), sub(-7, "0", post_filter=True), amp(0.005, 0.3, 1.0, 0.22),
           lfo(0.18, 0.6),
           mods(("velocity", "amp", 0.35), ("lfo 1", "cutoff", 0.07), ("mod wheel", "cutoff", 0.3)),
           flagship=True),
    preset("reese_uk_modern.xml",
           "Hollow, tight modern reese with a moving notch · constant-Hz detune, diode filter, "
           "multiband drive and a post-EQ notch swept by a synced LFO",
           held_dcw(1, 0.65), held_dcw(2, 0.8),
           {"osc1Wave": "square", "osc2Level": -2, "detuneMode": "hz", "osc2DetuneHz": 1.4,
            "reeseBeat": 0.35, "reeseSpread": 0.8, "stereoWidth": 0.2,
            "filterModel": "diode", "filterCutoff": 520, "filterReso": 0.38, "filterEnvAmount": 20,
            "driveMode": "diode", "drive": 7, "driveAutoMakeup": 1,
            "mbdEnable": 1, "mbdMidAmount": 8, "mbdHighAmount": 5, "mbdMix": 0.8,
            "postEqEnable": 1, "postEqNotchHz": 420, "postEqNotchDepth": 0.7,
            "glideTime": 0.04, "legato": 1, "outputGain": -9},
           filter_env(0.005, 0.35, 0.25, 0.3), sub(-8, "0", post_filter=True), amp(0.005, 0.2, 1.0, 0.18),
           synced_lfo(3, 0.8, "tri"),
           mods(("velocity", "amp", 0.35), ("lfo 1", "eq notch hz", 0.1))),
    preset("formant_growl.xml",
           "Talking, vowel-like growl that opens and closes on the eighth notes · resonant PD shapes "
           "whose formant and a state filter follow a retriggered synced LFO, diode drive",
           held_dcw(1, 0.55), held_dcw(2, 0.45),
           {"osc1Wave": "ressaw", "osc2Wave": "restriangle", "osc2Level": -4, "osc2Detune": 7,
            "reeseSpread": 0.3, "stereoWidth": 0.15,
            "filterModel": "state", "filterCutoff": 750, "filterReso": 0.55,
            "driveMode": "diode", "drive": 8, "driveAutoMakeup": 1,
            "glideTime": 0.03, "legato": 1, "outputGain": -6},
           sub(-9, "0", post_filter=True), amp(0.005, 0.2, 1.0, 0.15),
           synced_lfo(5, 1.0, retrig=True),
           mods(("velocity", "amp", 0.4), ("lfo 1", "cutoff", 0.14), ("lfo 1", "osc1 dcw", 0.35),
                ("lfo 1", "osc2 dcw", -0.3))),
]

BASS_SUB = [
    preset("dub_glacier.xml",
           "Deep, clean dub sub with a cold edge and a dark echo · sine sub at the fundamental, "
           "halfsine an octave up, ladder at 260 Hz and a ping-pong delay filtered to 1.5 kHz",
           held_dcw(1, 0.2),
           {"osc1Wave": "halfsine", "osc1Level": -14, "osc1Semitone": 12,
            "filterCutoff": 260, "filterReso": 0.08, "filterEnvAmount": 6,
            "glideTime": 0.03, "monoLowFreq": 160, "outputGain": -6},
           filter_env(0.005, 0.4, 0.3, 0.3), sub(-3, "0"), amp(0.008, 0.5, 0.9, 0.35),
           lfo(0.12, 0.5), delay(375, 0.35, 0.14, tone=1500, ping_pong=True),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.05)),
           flagship=True, legacy_stereo=True),
    preset("eight_oh_eight.xml",
           "Booming 808 with a pitch thump, long tail and grit on hard hits · sine whose pitch falls "
           "from the DCW envelope, soft drive with velocity, legato slides",
           dcw(1, 0.12, 0.001, 0.09, 0.0, 0.05),
           {"drive": 7, "driveAutoMakeup": 1, "velToDrive": 0.3, "filterCutoff": 4000,
            "glideTime": 0.05, "legato": 1, "outputGain": -6},
           amp(0.001, 1.8, 0.0, 0.5),
           mods(("velocity", "amp", 0.4), ("dcw env osc 1", "pitch", 0.2, "exp")),
           legacy_stereo=True),
    preset("dub_melodic_round.xml",
           "Round, singing sub for bass lines that move · halfsine with a soft DCW bloom, an octave "
           "sinepulse above, sine sub below, glide and wheel vibrato",
           dcw(1, 0.45, 0.02, 0.6, 0.6, 0.3),
           {"osc1Wave": "halfsine", "osc2Wave": "sinepulse", "osc2Level": -16,
            "filterCutoff": 650, "filterReso": 0.05, "filterEnvAmount": 10,
            "glideTime": 0.08, "legato": 1, "outputGain": -7},
           filter_env(0.005, 0.35, 0.5, 0.3), sub(-7), amp(0.006, 0.5, 0.85, 0.25), lfo(5.2, 0.0),
           mods(("velocity", "amp", 0.4), ("mod wheel", "lfo1 depth", 0.6), ("lfo 1", "pitch", 0.003)),
           legacy_stereo=True),
    preset("sub_drone.xml",
           "Slow-breathing sub drone · sine sub under quiet resonant shapes beating a third of a Hz apart, "
           "cutoff on a slow LFO and the warp on smooth random",
           held_dcw(1, 0.3), held_dcw(2, 0.25),
           {"osc1Wave": "restrapezoid", "osc1Level": -9, "osc2Wave": "restriangle", "osc2Level": -12,
            "detuneMode": "hz", "osc2DetuneHz": 0.3, "reeseSpread": 0.25, "stereoWidth": 0.25,
            "oscDrift": 0.2, "filterCutoff": 320, "filterReso": 0.2, "phaseMode": "free", "outputGain": -7},
           sub(-4, "0"), amp(0.6, 1.0, 1.0, 2.2), lfo(0.08, 1.0),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.06), ("smooth random", "osc1 dcw", 0.2))),
]

BASS_MID = [
    preset("rave_supersaw.xml",
           "Bright, wide rave stab bass · two saws detuned 24 cents at full width, drift, chorus and a "
           "snappy filter envelope",
           held_dcw(1, 0.9), held_dcw(2, 0.9),
           {"osc2Level": 0, "osc2Detune": 24, "oscDrift": 0.25, "stereoMode": "wide", "stereoWidth": 1,
            "filterCutoff": 4200, "filterReso": 0.12, "filterEnvAmount": 10,
            "drive": 4, "driveAutoMakeup": 1, "outputGain": -5},
           filter_env(0.005, 0.25, 0.6, 0.3), amp(0.003, 0.2, 0.9, 0.2), chorus(0.35, 0.6, 0.5),
           legacy_stereo=True),
    preset("garage_pluck.xml",
           "Short, bouncy UK garage bass · pulse and square with fast DCW decays into a diode filter "
           "snapped by its envelope, velocity on the snap",
           dcw(1, 0.85, 0.001, 0.16, 0.0, 0.1), dcw(2, 0.5, 0.001, 0.1, 0.0, 0.1),
           {"osc1Wave": "pulse", "osc2Wave": "square", "osc2Level": -8, "osc2Semitone": 12,
            "stereoWidth": 0, "filterModel": "diode", "filterCutoff": 380, "filterReso": 0.3,
            "filterEnvAmount": 30, "velToFilterEnv": 0.5, "outputGain": -6},
           filter_env(0.001, 0.17, 0.0, 0.1), sub(-10, "0", post_filter=True), amp(0.001, 0.32, 0.0, 0.1),
           mods(("velocity", "amp", 0.4), ("velocity", "cutoff", 0.1))),
    preset("house_filtered_pump.xml",
           "Filtered house bass that ducks on every beat · saw and square under a resonant ladder, "
           "a synced triangle LFO pumping the level and the cutoff",
           held_dcw(1, 0.7), held_dcw(2, 0.6),
           {"osc2Wave": "square", "osc2Level": -5, "osc2Detune": 6,
            "filterCutoff": 650, "filterReso": 0.32, "filterEnvAmount": 8, "drive": 3, "outputGain": -4},
           sub(-9, "0", post_filter=True), amp(0.005, 0.1, 1.0, 0.15),
           synced_lfo(3, 1.0, "tri", phase=-90),
           mods(("velocity", "amp", 0.35), ("lfo 1", "amp", 0.4), ("lfo 1", "cutoff", 0.22)),
           legacy_stereo=True),
    preset("hoover_classic.xml",
           "The rave hoover: a swooping, chorused wall of pulse · PWM oscillator with LFO width, a saw "
           "an octave down detuned wide, a pitch scoop from the DCW envelope, glide and chorus",
           dcw(1, 0.0, 0.001, 0.3, 0.0, 0.3), held_dcw(2, 0.85),
           {"osc1Wave": "pwm", "osc1PulseWidth": 0.3, "osc2Level": -3, "osc2Semitone": -12,
            "osc2Detune": 18, "reeseSpread": 1, "stereoWidth": 0.3,
            "filterCutoff": 5500, "filterReso": 0.1, "drive": 5, "driveAutoMakeup": 1,
            "glideTime": 0.12, "legato": 1, "outputGain": -6},
           amp(0.01, 0.4, 0.9, 0.3), lfo(4.2, 0.7, "tri"), chorus(0.5, 0.85, 0.9),
           mods(("velocity", "amp", 0.35), ("lfo 1", "osc1 pw", 0.5), ("dcw env osc 1", "pitch", -0.05, "exp")),
           flagship=True),
]

BASS_MOTION = [
    preset("wobble_lfo.xml",
           "Dubstep wobble on the eighth notes · resonant ladder and oscillator warp swept by a synced, "
           "retriggered sine LFO, diode drive, sub after the filter",
           held_dcw(1, 0.65), held_dcw(2, 0.6),
           {"osc2Wave": "square", "osc2Level": -3, "osc2Detune": 8,
            "filterCutoff": 500, "filterReso": 0.45, "driveMode": "diode", "drive": 9, "driveAutoMakeup": 1,
            "glideTime": 0.03, "legato": 1, "outputGain": -14},
           sub(-6, "0", post_filter=True), amp(0.005, 0.1, 1.0, 0.12), synced_lfo(5, 1.0, retrig=True),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.45), ("lfo 1", "osc1 dcw", 0.3)),
           flagship=True, legacy_stereo=True),
    preset("clockstep_glitch.xml",
           "Stepping, clockwork glitch bass · sample-and-hold LFO on sixteenths jumping the cutoff and the "
           "warp, note-random detune, bit crusher",
           held_dcw(1, 0.5), held_dcw(2, 0.7),
           {"osc1Wave": "respulse", "osc1Level": -3, "osc2Wave": "pulse", "osc2Level": -8, "osc2Semitone": 7,
            "stereoWidth": 0.1, "filterModel": "state", "filterCutoff": 1400, "filterReso": 0.5,
            "outputGain": -2},
           amp(0.001, 0.18, 0.6, 0.08), synced_lfo(7, 1.0, "s&h"), crusher(8, 11025, 0.45),
           mods(("velocity", "amp", 0.4), ("lfo 1", "cutoff", 0.3), ("lfo 1", "osc1 dcw", 0.4),
                ("note random", "osc2 detune", 0.3))),
    preset("chip_sid_pulse.xml",
           "Eighties home-computer pulse bass · two PWM oscillators an octave apart whose widths sweep "
           "in opposite directions, resonant state filter, light crush",
           {"osc1Wave": "pwm", "osc1PulseWidth": 0.35, "osc2Wave": "pwm", "osc2PulseWidth": 0.2,
            "osc2Level": -6, "osc2Semitone": -12,
            "filterModel": "state", "filterCutoff": 1800, "filterReso": 0.4, "filterEnvAmount": 12,
            "outputGain": -12},
           filter_env(0.005, 0.2, 0.4, 0.3), amp(0.001, 0.3, 0.7, 0.08), lfo(0.6, 1.0, "tri"),
           crusher(9, 16000, 0.35),
           mods(("velocity", "amp", 0.3), ("lfo 1", "osc1 pw", 0.6), ("lfo 1", "osc2 pw", -0.4)),
           legacy_stereo=True),
    preset("industrial_fold.xml",
           "Metallic, grinding wavefold bass · halfsine into the fold shaper with an LFO on the drive, "
           "feedback stirred by smooth random, ladder to tame the folds",
           held_dcw(1, 0.5), held_dcw(2, 0.3),
           {"osc1Wave": "halfsine", "osc2Wave": "restrapezoid", "osc2Level": -8, "osc2Detune": 5,
            "stereoWidth": 0.2, "driveMode": "fold", "drive": 3.5, "driveAutoMakeup": 1,
            "feedbackAmount": 0.35, "feedbackTone": 1800,
            "filterCutoff": 1500, "filterReso": 0.25, "outputGain": -8},
           sub(-8, "0", post_filter=True), amp(0.005, 0.1, 1.0, 0.2), lfo(0.35, 1.0, "tri"),
           mods(("velocity", "amp", 0.35), ("lfo 1", "drive", 0.15), ("smooth random", "feedback", 0.3))),
]

BASS_RESONANT = [
    preset("acid_diode_squelch.xml",
           "Squelching acid line with accents and slides · bright saw into a diode filter near "
           "self-oscillation, a snappy envelope scaled by velocity, legato glide and drive",
           held_dcw(1, 0.9),
           {"filterModel": "diode", "filterCutoff": 320, "filterReso": 0.85, "filterEnvAmount": 36,
            "velToFilterEnv": 0.65, "drive": 8, "driveAutoMakeup": 1, "velToDrive": 0.4,
            "glideTime": 0.08, "legato": 1, "outputGain": -3},
           filter_env(0.002, 0.2, 0.0, 0.1), amp(0.002, 0.3, 0.75, 0.06),
           delay(375, 0.3, 0.14, tone=3000),
           mods(("velocity", "amp", 0.3), ("velocity", "cutoff", 0.12)),
           flagship=True, legacy_stereo=True),
    preset("acid_phase_scream.xml",
           "Screaming, overdriven acid · square morphing toward sinepulse into a ladder at the edge of "
           "oscillation, diode drive after the filter with feedback around it",
           held_dcw(1, 0.9),
           {"osc1Wave": "square", "pdMorphAmount": 0.3, "stereoWidth": 0.15,
            "filterCutoff": 420, "filterReso": 0.88, "filterEnvAmount": 40, "velToFilterEnv": 0.5,
            "driveMode": "diode", "drive": 12, "drivePosition": "post filter", "driveAutoMakeup": 1,
            "feedbackAmount": 0.3, "feedbackTone": 3200, "feedbackPosition": "post filter",
            "glideTime": 0.06, "legato": 1, "outputGain": -13},
           filter_env(0.002, 0.28, 0.1, 0.1), amp(0.002, 0.4, 0.8, 0.08), lfo(0.3, 1.0, "tri"),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.08), ("filter env", "osc1 dcw", 0.3))),
]

LEADS = [
    preset("widescreen_lead.xml",
           "Huge, wide lead for big melodies · two saws at full stereo width, chorus, ping-pong echo and "
           "plate, vibrato on the mod wheel",
           dcw(1, 0.8, 0.005, 0.8, 0.7, 0.3), dcw(2, 0.8, 0.005, 0.8, 0.7, 0.3),
           {"osc2Level": -2, "osc2Detune": 12, "stereoMode": "wide", "stereoWidth": 1,
            "filterCutoff": 5200, "filterReso": 0.15, "filterEnvAmount": 8,
            "glideTime": 0.05, "legato": 1, "outputGain": -11},
           filter_env(0.005, 0.6, 0.5, 0.3), amp(0.01, 0.5, 0.9, 0.35), lfo(5.3, 0.0),
           chorus(0.25), delay(375, 0.38, 0.2, tone=5000, ping_pong=True), reverb(0.18, 0.7),
           mods(("velocity", "amp", 0.35), ("mod wheel", "lfo1 depth", 0.8), ("lfo 1", "pitch", 0.005)),
           flagship=True, legacy_stereo=True),
    preset("ladder_solo.xml",
           "Fat monophonic solo lead · two saws an octave apart into a resonant ladder with a strong "
           "envelope, glide, aftertouch on the cutoff",
           held_dcw(1, 0.95), held_dcw(2, 0.9),
           {"osc2Level": -2, "osc2Semitone": -12, "osc2Detune": -7,
            "filterCutoff": 900, "filterReso": 0.38, "filterEnvAmount": 26, "velToFilterEnv": 0.4,
            "drive": 3, "glideTime": 0.09, "legato": 1, "outputGain": -9},
           filter_env(0.005, 0.45, 0.4, 0.3), amp(0.004, 0.3, 0.95, 0.18), lfo(5.5, 0.0),
           mods(("velocity", "amp", 0.35), ("aftertouch", "cutoff", 0.12), ("mod wheel", "lfo1 depth", 0.6),
                ("lfo 1", "pitch", 0.004)),
           legacy_stereo=True),
    preset("sync_sweep.xml",
           "Tearing hard-sync lead · resonant saw synced to oscillator 1, its detune swept by its own "
           "DCW envelope and a slow LFO",
           held_dcw(1, 0.6), dcw(2, 1.0, 0.001, 1.1, 0.25, 0.4),
           {"osc1Level": -2, "osc2Wave": "ressaw", "osc2Level": 0, "osc2Semitone": 7, "syncOsc2": 1,
            "stereoWidth": 0.35, "filterCutoff": 7000, "filterReso": 0.1, "drive": 4,
            "glideTime": 0.03, "outputGain": -6},
           amp(0.005, 0.3, 0.9, 0.25), lfo(0.4, 0.7, "tri"), delay(250, 0.3, 0.15, ping_pong=True),
           mods(("velocity", "amp", 0.4), ("dcw env osc 2", "osc2 detune", 1.0), ("lfo 1", "osc2 detune", 0.3))),
    preset("whistle_flute.xml",
           "Breathy whistle flute · near-sine halfsine with a quiet second harmonic and pink breath noise "
           "through a state filter, gentle vibrato",
           held_dcw(1, 0.12),
           {"osc1Wave": "halfsine", "osc2Level": -20, "osc2Semitone": 12,
            "noiseLevel": -30, "noiseColour": "pink",
            "filterModel": "state", "filterCutoff": 3200, "filterReso": 0.15,
            "glideTime": 0.04, "legato": 1, "octave": "+1", "outputGain": -6},
           amp(0.08, 0.2, 0.9, 0.18), lfo(5.0, 0.35), reverb(0.2, 0.55),
           mods(("velocity", "amp", 0.35), ("lfo 1", "pitch", 0.004), ("aftertouch", "lfo1 depth", 0.5)),
           legacy_stereo=True),
    preset("brass_lead.xml",
           "Brassy lead that swells and blares · saws whose DCW and ladder open with the attack, "
           "velocity on the filter envelope",
           dcw(1, 0.85, 0.06, 0.35, 0.7, 0.2), dcw(2, 0.85, 0.08, 0.4, 0.65, 0.2),
           {"osc2Level": -2, "osc2Detune": 7, "reeseSpread": 0.3, "stereoWidth": 0.2,
            "filterCutoff": 1200, "filterReso": 0.12, "filterEnvAmount": 22, "velToFilterEnv": 0.6,
            "drive": 2, "outputGain": -10},
           filter_env(0.04, 0.4, 0.45, 0.3), amp(0.025, 0.3, 0.85, 0.2), reverb(0.15, 0.6),
           mods(("velocity", "amp", 0.45))),
    preset("hoover_lead_high.xml",
           "Screaming high hoover lead · PWM with fast width modulation over a detuned sinepulse an octave "
           "up, a pitch scoop, flanger and long glide",
           dcw(2, 0.7, 0.001, 0.18, 0.0, 0.3),
           {"osc1Wave": "pwm", "osc1PulseWidth": 0.25, "osc2Wave": "sinepulse", "osc2Level": -5,
            "osc2Semitone": 12, "osc2Detune": 25, "reeseSpread": 1, "stereoWidth": 0.4,
            "filterCutoff": 7000, "glideTime": 0.2, "legato": 1, "octave": "+1", "outputGain": -14},
           amp(0.01, 0.3, 0.9, 0.3), lfo(6.5, 0.8, "tri"), flanger(0.4, 0.7, 0.5, 0.35),
           mods(("velocity", "amp", 0.35), ("lfo 1", "osc1 pw", 0.5), ("dcw env osc 2", "pitch", -0.08, "exp"))),
    preset("pd_resonant.xml",
           "The classic phase-distortion resonance lead · resonant saw and pulse shapes whose formant "
           "falls with the DCW envelope, no filter sweep, velocity on the warp",
           dcw(1, 1.0, 0.001, 0.55, 0.3, 0.3), dcw(2, 0.8, 0.001, 0.8, 0.2, 0.3),
           {"osc1Wave": "ressaw", "osc2Wave": "respulse", "osc2Level": -8, "osc2Detune": 5,
            "reeseSpread": 0.4, "stereoWidth": 0, "filterCutoff": 12000,
            "glideTime": 0.02, "outputGain": -13},
           amp(0.002, 0.6, 0.8, 0.3), reverb(0.15, 0.6),
           mods(("velocity", "amp", 0.4), ("velocity", "osc1 dcw", 0.3)),
           flagship=True),
    preset("acid_lead_303.xml",
           "Acid line up high, squelchy and echoing · square into a resonant ladder with a short "
           "envelope, diode drive, slides, dotted echo and a slow sweep",
           held_dcw(1, 0.9),
           {"osc1Wave": "square", "filterCutoff": 600, "filterReso": 0.72, "filterEnvAmount": 30,
            "velToFilterEnv": 0.7, "driveMode": "diode", "drive": 6, "driveAutoMakeup": 1,
            "glideTime": 0.07, "legato": 1, "octave": "+1", "outputGain": -10},
           filter_env(0.002, 0.16, 0.05, 0.1), amp(0.002, 0.3, 0.7, 0.06), synced_lfo(0, 1.0, "tri"),
           delay(375, 0.35, 0.18, tone=4000, ping_pong=True),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.06)),
           legacy_stereo=True),
    preset("cosmo_pd.xml",
           "Floating cosmic lead · sinepulse and halfsine morphing on a slow LFO through the phase filter, "
           "constant-Hz detune, long echoes",
           held_dcw(1, 0.6), held_dcw(2, 0.5),
           {"osc1Wave": "sinepulse", "osc2Wave": "halfsine", "osc2Level": -4,
            "detuneMode": "hz", "osc2DetuneHz": 2.2, "reeseSpread": 0.6, "pdMorphAmount": 0.2,
            "stereoWidth": 0.3, "filterModel": "phase", "filterCutoff": 1800, "filterReso": 0.3,
            "phaseMix": 0.6, "phaseStereo": 0.5, "glideTime": 0.12, "legato": 1, "outputGain": -9},
           amp(0.02, 0.5, 0.9, 0.6), lfo(0.25, 1.0),
           delay(500, 0.45, 0.25, tone=3500, ping_pong=True), reverb(0.25, 0.8),
           mods(("velocity", "amp", 0.35), ("lfo 1", "pd morph", 0.35), ("lfo 1", "osc1 dcw", 0.25))),
    preset("harmonica_pd.xml",
           "Reedy harmonica with breath and hand tremolo · narrow PD pulse through a state filter and "
           "a post-EQ dip, pink breath, aftertouch bends the note down",
           dcw(1, 0.55, 0.03, 0.5, 1.0, 0.3), held_dcw(2, 0.4),
           {"osc1Wave": "pulse", "osc2Wave": "square", "osc2Level": -10, "osc2Detune": 4,
            "noiseLevel": -32, "noiseColour": "pink",
            "filterModel": "state", "filterCutoff": 2800, "filterReso": 0.28,
            "postEqEnable": 1, "postEqNotchHz": 1300, "postEqNotchDepth": 0.4,
            "glideTime": 0.03, "legato": 1, "outputGain": -8},
           amp(0.035, 0.2, 0.9, 0.1), lfo(5.5, 0.5),
           mods(("velocity", "amp", 0.35), ("lfo 1", "amp", 0.2), ("aftertouch", "pitch", -0.01)),
           legacy_stereo=True),
    preset("chip_lead.xml",
           "Game-console square lead · square and quarter pulse an octave apart, no filter, heavy bit "
           "crush and triangle vibrato",
           {"osc1Wave": "pwm", "osc2Wave": "pwm", "osc2PulseWidth": 0.25, "osc2Level": -12,
            "osc2Semitone": 12, "stereoWidth": 0, "filterEnabled": 0,
            "glideTime": 0.025, "legato": 1, "outputGain": -10},
           amp(0.001, 0.06, 0.8, 0.05), lfo(6.0, 0.5, "tri"), crusher(6, 16000, 0.55),
           mods(("velocity", "amp", 0.2), ("lfo 1", "pitch", 0.006))),
    preset("theremin_glide.xml",
           "Eerie theremin that slides between notes · almost pure sine with long legato glide, "
           "wide vibrato and a soft plate",
           held_dcw(1, 0.15),
           {"osc1Wave": "halfsine", "filterCutoff": 5000, "glideTime": 0.45, "legato": 1,
            "phaseMode": "free", "octave": "+1", "outputGain": -7},
           amp(0.12, 0.3, 1.0, 0.45), lfo(6.0, 0.5), reverb(0.28, 0.72),
           mods(("velocity", "amp", 0.25), ("lfo 1", "pitch", 0.007)),
           legacy_stereo=True),
]

PLUCKS = [
    preset("tine_ep.xml",
           "Tine electric piano that barks when hit hard · halfsine with a decaying warp, a sinepulse "
           "tine ping that fades fast, velocity on the bark, light chorus",
           dcw(1, 0.55, 0.001, 0.35, 0.08, 0.3), dcw(2, 0.6, 0.001, 0.06, 0.0, 0.3),
           {"osc1Wave": "halfsine", "osc2Wave": "sinepulse", "osc2Level": -28, "stereoWidth": 0,
            "filterCutoff": 8000, "outputGain": -6},
           amp(0.001, 2.4, 0.0, 0.45), chorus(0.25, 0.4, 0.45),
           mods(("velocity", "amp", 0.5), ("dcw env osc 2", "osc2 level", 0.3), ("velocity", "osc1 dcw", 0.35)),
           flagship=True),
    preset("ring_ep_metallic.xml",
           "Metallic, bell-like electric piano · ring modulation of a halfsine and a sine a major sixth "
           "up, a sine sub for body, phaser",
           dcw(1, 0.3, 0.001, 0.5, 0.1, 0.3),
           {"osc1Wave": "halfsine", "osc2Level": 0, "osc2Semitone": 9, "mode": "ring",
            "filterCutoff": 6000, "filterEnvAmount": 12, "outputGain": -6},
           filter_env(0.001, 0.4, 0.0, 0.3), sub(-12, "0"), amp(0.001, 1.7, 0.0, 0.4),
           phaser(0.3, 0.5, 0.0, 0.3),
           legacy_stereo=True),
    preset("vibraphone.xml",
           "Soft vibraphone with motor tremolo · sine with a fourth harmonic that dies quickly, LFO "
           "tremolo on the level, plate",
           dcw(2, 0.0, 0.001, 0.25, 0.0, 0.3),
           {"osc2Wave": "sinepulse", "osc2Level": -18, "osc2Semitone": 12, "outputGain": -7},
           amp(0.001, 2.8, 0.0, 0.6), lfo(5.5, 1.0), reverb(0.22, 0.7),
           mods(("velocity", "amp", 0.45), ("dcw env osc 2", "osc2 level", 0.25), ("lfo 1", "amp", 0.3)),
           legacy_stereo=True),
    preset("harpsichord.xml",
           "Bright, plucked harpsichord · PD pulse at full warp with an octave saw stop, quick decay, "
           "little velocity response, small room",
           dcw(1, 0.95, 0.001, 1.1, 0.25, 0.2), dcw(2, 0.9, 0.001, 0.8, 0.2, 0.2),
           {"osc1Wave": "pulse", "osc2Level": -9, "osc2Semitone": 12, "osc2Detune": 3,
            "filterCutoff": 9000, "filterReso": 0.05, "postEqEnable": 1, "postEqTilt": 3, "outputGain": -9},
           amp(0.001, 0.9, 0.0, 0.22), reverb(0.12, 0.5),
           mods(("velocity", "amp", 0.25)),
           legacy_stereo=True),
    preset("marimba_wood.xml",
           "Woody marimba · sine with a short fourth harmonic and a brown-noise mallet knock from a "
           "DCW envelope, state filter",
           dcw(1, 0.0, 0.001, 0.03, 0.0, 0.05), dcw(2, 0.0, 0.001, 0.12, 0.0, 0.1),
           {"osc2Wave": "sinepulse", "osc2Level": -20, "osc2Semitone": 12,
            "noiseLevel": -50, "noiseColour": "brown",
            "filterModel": "state", "filterCutoff": 3000, "outputGain": -5},
           amp(0.001, 0.5, 0.0, 0.2),
           mods(("velocity", "amp", 0.5), ("dcw env osc 1", "noise level", 0.5), ("dcw env osc 2", "osc2 level", 0.25)),
           legacy_stereo=True),
    preset("kalimba_pd.xml",
           "Thumb piano with a bright tine ping · halfsine body and a detuned restriangle an octave up "
           "that decays in a tenth of a second, short echo",
           dcw(1, 0.25, 0.001, 0.2, 0.0, 0.2), dcw(2, 0.8, 0.001, 0.09, 0.0, 0.1),
           {"osc1Wave": "halfsine", "osc2Wave": "restriangle", "osc2Level": -14, "osc2Semitone": 12,
            "osc2Fine": 38, "stereoWidth": 0.1, "filterCutoff": 7000, "outputGain": -6},
           amp(0.001, 0.9, 0.0, 0.3), delay(250, 0.25, 0.15, tone=4000, ping_pong=True), reverb(0.12, 0.5),
           mods(("velocity", "amp", 0.45))),
    preset("plucked_guitar_pd.xml",
           "Plucked nylon-string tone · saw and halfsine whose warp and ladder close after the pluck, "
           "velocity on the pluck, darkened top",
           dcw(1, 0.8, 0.001, 0.7, 0.0, 0.2), dcw(2, 0.5, 0.001, 0.5, 0.0, 0.2),
           {"osc2Wave": "halfsine", "osc2Level": -6, "osc2Detune": 4, "stereoWidth": 0.15,
            "filterCutoff": 1900, "filterReso": 0.15, "filterEnvAmount": 22, "velToFilterEnv": 0.5,
            "drive": 2, "postEqEnable": 1, "postEqTilt": -2, "outputGain": -7},
           filter_env(0.001, 0.35, 0.0, 0.3), amp(0.001, 1.3, 0.0, 0.3), reverb(0.12, 0.5),
           mods(("velocity", "amp", 0.5))),
    preset("synth_clav.xml",
           "Funky synth clavinet · sharp PD pulse and a thin pulse an octave up through a resonant state "
           "filter snapped by velocity, phaser",
           dcw(1, 0.9, 0.005, 0.2, 0.6, 0.1),
           {"osc1Wave": "pulse", "osc2Wave": "pwm", "osc2PulseWidth": 0.15, "osc2Level": -12,
            "osc2Semitone": 12, "stereoWidth": 0,
            "filterModel": "state", "filterCutoff": 900, "filterReso": 0.5, "filterEnvAmount": 28,
            "velToFilterEnv": 0.7, "outputGain": -6},
           filter_env(0.001, 0.12, 0.2, 0.1), amp(0.001, 0.45, 0.3, 0.04), phaser(0.3, 0.6, 0.3, 0.9),
           mods(("velocity", "amp", 0.45))),
    preset("mallet_low.xml",
           "Deep, soft mallet · an octave-down halfsine with a brief warp and a fading second harmonic, "
           "plate",
           dcw(1, 0.2, 0.001, 0.12, 0.0, 0.2), dcw(2, 0.0, 0.001, 0.15, 0.0, 0.2),
           {"osc1Wave": "halfsine", "osc2Wave": "sinepulse", "osc2Level": -12, "stereoWidth": 0,
            "filterCutoff": 1600, "octave": "-1", "outputGain": -8},
           amp(0.001, 1.1, 0.0, 0.35), reverb(0.15, 0.6),
           mods(("velocity", "amp", 0.5), ("dcw env osc 2", "osc2 level", 0.2)),
           display="low mallet"),
    preset("bell_cosmic.xml",
           "Shimmering, inharmonic bell with a long tail · ring modulation of a sine and a resonant saw "
           "at an uneven ratio, slow detune drift, echo and a long plate",
           dcw(2, 0.3, 0.001, 2.0, 0.1, 1.0),
           {"osc2Wave": "ressaw", "osc2Level": 0, "osc2Semitone": 11, "osc2Fine": 37, "mode": "ring",
            "stereoWidth": 0.3, "octave": "+1", "outputGain": -6},
           amp(0.001, 4.0, 0.0, 3.0), lfo(0.3, 1.0),
           delay(500, 0.45, 0.22, tone=5000, ping_pong=True), reverb(0.35, 0.86, predelay=30),
           mods(("velocity", "amp", 0.4), ("lfo 1", "osc2 detune", 0.08)),
           flagship=True, display="cosmic bell"),
]

TEXTURES = [
    preset("pwm_sequencer.xml",
           "Gated, sequenced pulse texture · PWM and saw chopped into sixteenths by a synced square LFO "
           "on the level, smooth-random width, ping-pong echo",
           held_dcw(2, 0.6),
           {"osc1Wave": "pwm", "osc1PulseWidth": 0.4, "osc2Level": -6, "osc2Detune": 9,
            "reeseSpread": 0.5, "stereoWidth": 0.2,
            "filterCutoff": 1500, "filterReso": 0.35, "filterEnvAmount": 10, "outputGain": -10},
           amp(0.005, 0.1, 1.0, 0.4), synced_lfo(7, 1.0, "sqr"),
           delay(375, 0.4, 0.22, ping_pong=True),
           mods(("velocity", "amp", 0.3), ("lfo 1", "amp", 0.5), ("smooth random", "osc1 pw", 0.5),
                ("note random", "cutoff", 0.1))),
    preset("tape_warble.xml",
           "Worn tape pad with wow and flutter · detuned sinepulse and saw with drift, LFO and smooth "
           "random on the pitch, jittered bit crush and chorus",
           held_dcw(1, 0.3), held_dcw(2, 0.4),
           {"osc1Wave": "sinepulse", "osc2Level": -4, "osc2Detune": 8, "reeseSpread": 0.6,
            "oscDrift": 0.6, "stereoWidth": 0.2, "filterCutoff": 2400, "filterReso": 0.1,
            "phaseMode": "free", "outputGain": -8},
           amp(0.35, 1.0, 1.0, 1.2), lfo(0.55, 1.0), crusher(12, 14000, 0.3, jitter=0.35),
           chorus(0.3, 0.5, 0.35), reverb(0.2, 0.7),
           mods(("velocity", "amp", 0.3), ("lfo 1", "pitch", 0.0025), ("smooth random", "pitch", 0.0015)),
           flagship=True),
    preset("horror_ringmod.xml",
           "Unsettling, wavering horror texture · ring modulation at a tritone with wobbling detune, "
           "brown noise, smooth-random phase filter and a big dark plate",
           held_dcw(1, 0.4), held_dcw(2, 0.5),
           {"osc1Wave": "restriangle", "osc2Wave": "ressaw", "osc2Level": 0, "osc2Semitone": 6,
            "mode": "ring", "noiseLevel": -26, "noiseColour": "brown", "stereoWidth": 0.5,
            "filterModel": "phase", "filterCutoff": 900, "filterReso": 0.4, "phaseStereo": 0.7,
            "phaseMode": "free", "outputGain": -6},
           amp(0.4, 1.0, 1.0, 2.5), lfo(0.2, 1.0, "tri"), reverb(0.4, 0.9, damping=0.6, predelay=60),
           mods(("velocity", "amp", 0.3), ("lfo 1", "osc2 detune", 0.5), ("smooth random", "cutoff", 0.15))),
    preset("pure_drone.xml",
           "Pure, still drone · sine, an octave sine slowly rotating between the speakers and a sub "
           "below, long plate",
           {"osc1Level": -2, "osc2Level": -10, "osc2Semitone": 12, "detuneMode": "hz", "osc2DetuneHz": 0.15,
            "stereoMode": "wide", "stereoWidth": 1, "phaseMode": "free", "outputGain": -8},
           sub(-6), amp(0.5, 1.0, 1.0, 3.0), reverb(0.3, 0.85),
           mods(("velocity", "amp", 0.2)),
           flagship=True, legacy_stereo=True),
    preset("scifi_dcw_morph.xml",
           "Sci-fi texture that keeps changing shape · resonant trapezoid and pulse whose warps move "
           "against each other, smooth-random morph, phase filter and echo",
           held_dcw(1, 0.5), held_dcw(2, 0.5),
           {"osc1Wave": "restrapezoid", "osc2Wave": "respulse", "osc2Level": -6, "osc2Detune": 10,
            "reeseSpread": 0.7, "pdMorphAmount": 0.3, "stereoWidth": 0.3,
            "filterModel": "phase", "filterCutoff": 1200, "filterReso": 0.35, "phaseMix": 0.7,
            "phaseStereo": 0.6, "outputGain": -8},
           amp(0.25, 0.8, 0.9, 1.0), lfo(0.7, 1.0, "tri"),
           delay(375, 0.5, 0.25, tone=4000, ping_pong=True),
           mods(("velocity", "amp", 0.3), ("lfo 1", "osc1 dcw", 0.45), ("lfo 1", "osc2 dcw", -0.45),
                ("smooth random", "pd morph", 0.4))),
    preset("choir_pd.xml",
           "Soft vocal choir pad · low-warp resonant saws with formant-like state filter and EQ dip, "
           "drift, ensemble chorus and full width",
           held_dcw(1, 0.22), held_dcw(2, 0.3),
           {"osc1Wave": "ressaw", "osc2Wave": "ressaw", "osc2Level": -2, "osc2Detune": 11,
            "oscDrift": 0.3, "stereoMode": "wide", "stereoWidth": 1,
            "filterModel": "state", "filterCutoff": 2000, "filterReso": 0.35,
            "postEqEnable": 1, "postEqNotchHz": 1100, "postEqNotchDepth": 0.5,
            "phaseMode": "free", "outputGain": -5},
           amp(0.45, 1.0, 1.0, 1.2), lfo(5.0, 0.3), chorus(0.45, 0.8, 0.3), reverb(0.3, 0.8),
           mods(("velocity", "amp", 0.3), ("lfo 1", "pitch", 0.003)),
           legacy_stereo=True),
    preset("wide_stereo_drone.xml",
           "Enveloping stereo drone · saw and sinepulse detuned in Hz across full width, phase filter "
           "spread between the sides on a slow sweep, chorus and plate",
           held_dcw(1, 0.35), held_dcw(2, 0.4),
           {"osc1Level": -3, "osc2Wave": "sinepulse", "osc2Level": -3, "detuneMode": "hz",
            "osc2DetuneHz": 0.7, "stereoMode": "wide", "stereoWidth": 1,
            "filterModel": "phase", "filterCutoff": 700, "filterReso": 0.25, "phaseMix": 0.6,
            "phaseStereo": 1, "monoLowFreq": 80, "phaseMode": "free", "outputGain": -9},
           sub(-12), amp(0.5, 1.0, 1.0, 2.5), lfo(0.1, 1.0), chorus(0.35, 0.6),
           reverb(0.32, 0.88),
           mods(("velocity", "amp", 0.2), ("lfo 1", "cutoff", 0.12)),
           legacy_stereo=True),
    preset("glass_crystal.xml",
           "Glassy, crystalline pad with a sparkling attack · restriangle warp that blooms then settles, "
           "a sine an octave up, bright echo and plate",
           dcw(1, 0.45, 0.3, 2.0, 0.5, 1.0),
           {"osc1Wave": "restriangle", "osc2Level": -14, "osc2Semitone": 12, "osc2Detune": 6,
            "reeseSpread": 0.8, "stereoWidth": 0.25, "octave": "+1",
            "postEqEnable": 1, "postEqTilt": 2, "outputGain": -9},
           amp(0.02, 2.5, 0.55, 1.2), delay(500, 0.4, 0.25, tone=7000, ping_pong=True),
           reverb(0.3, 0.8, damping=0.2),
           mods(("velocity", "amp", 0.35), ("velocity", "osc1 dcw", 0.2))),
    preset("dark_atmosphere.xml",
           "Dark, rumbling atmosphere · low halfsine and trapezoid with brown noise under a closed "
           "ladder that breathes on a very slow LFO, dark plate",
           held_dcw(1, 0.3), held_dcw(2, 0.2),
           {"osc1Wave": "halfsine", "osc1Level": -4, "osc2Wave": "restrapezoid", "osc2Level": -8,
            "detuneMode": "hz", "osc2DetuneHz": 0.4, "reeseSpread": 0.7, "stereoWidth": 0.35,
            "noiseLevel": -22, "noiseColour": "brown",
            "filterCutoff": 380, "filterReso": 0.3, "octave": "-1", "phaseMode": "free", "outputGain": -6},
           amp(0.6, 1.0, 1.0, 3.0), lfo(0.07, 1.0), reverb(0.38, 0.9, damping=0.7),
           mods(("velocity", "amp", 0.25), ("lfo 1", "cutoff", 0.1), ("smooth random", "osc1 dcw", 0.25))),
    preset("sustain_acid_pad.xml",
           "Sustained pad with a slow acid sweep · detuned saws into a resonant diode filter swept up "
           "and down by a slow LFO, chorus and echo",
           held_dcw(1, 0.8), held_dcw(2, 0.8),
           {"osc2Level": -3, "osc2Detune": 9, "reeseSpread": 0.8, "stereoWidth": 0.3,
            "filterModel": "diode", "filterCutoff": 500, "filterReso": 0.72, "filterEnvAmount": 12,
            "drive": 4, "driveAutoMakeup": 1, "outputGain": 0},
           filter_env(0.4, 1.5, 0.5, 1.0), amp(0.25, 1.0, 1.0, 1.4), lfo(0.15, 1.0, "tri"),
           chorus(0.3), delay(375, 0.35, 0.18, tone=3000),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.3)),
           display="sustained acid pad"),
    preset("vapor_phase_pad.xml",
           "Hazy vaporwave pad · sinepulse and halfsine detuned and drifting, a slow deep phaser, "
           "tilted dark, long plate",
           held_dcw(1, 0.35), held_dcw(2, 0.3),
           {"osc1Wave": "sinepulse", "osc2Wave": "halfsine", "osc2Level": -3, "osc2Detune": -13,
            "reeseSpread": 0.9, "oscDrift": 0.35, "stereoWidth": 0.2,
            "filterCutoff": 1800, "filterReso": 0.1, "postEqEnable": 1, "postEqTilt": -3,
            "phaseMode": "free", "outputGain": -16},
           amp(0.4, 1.0, 1.0, 1.6), lfo(0.4, 1.0), phaser(0.45, 0.85, 0.3, 0.15), reverb(0.35, 0.85),
           mods(("velocity", "amp", 0.3), ("lfo 1", "pitch", 0.0015))),
    preset("ambient_glide.xml",
           "Ambient pad that slides between chords · soft halfsine with a fifth above, long legato "
           "glide, long ping-pong echo and plate",
           held_dcw(1, 0.25), held_dcw(2, 0.2),
           {"osc1Wave": "halfsine", "osc2Wave": "sinepulse", "osc2Level": -10, "osc2Semitone": 7,
            "osc2Detune": 5, "reeseSpread": 0.5, "stereoWidth": 0.2,
            "filterCutoff": 2500, "filterReso": 0.1, "glideTime": 0.6, "legato": 1,
            "phaseMode": "free", "outputGain": -8},
           amp(0.3, 1.0, 1.0, 1.8), lfo(0.2, 1.0),
           delay(750, 0.5, 0.28, tone=3500, ping_pong=True), reverb(0.35, 0.88),
           mods(("velocity", "amp", 0.3), ("lfo 1", "cutoff", 0.05))),
    preset("dissonant_minor_pad.xml",
           "Tense minor pad with a dissonant undertone · saws a minor third apart beating against each "
           "other, a PD sub a tritone up, chorus and plate",
           held_dcw(1, 0.55), held_dcw(2, 0.55),
           {"osc2Level": -3, "osc2Semitone": 3, "osc2Detune": 14, "reeseSpread": 0.8, "stereoWidth": 0.2,
            "subMode": "pd", "subWave": "ressaw", "subDcwDepth": 0.3, "subSemitone": 6,
            "filterCutoff": 1600, "filterReso": 0.2, "outputGain": -11},
           sub(-16, "0"), amp(0.35, 1.0, 1.0, 1.5), lfo(0.3, 1.0), chorus(0.3), reverb(0.3, 0.8),
           mods(("velocity", "amp", 0.3), ("lfo 1", "osc2 detune", 0.2)),
           display="dissonant minor"),
]

PERCUSSION = [
    preset("snare_pd.xml",
           "Punchy snare · halfsine body with a fast pitch drop and white noise half after the filter, "
           "soft drive, small room",
           dcw(1, 0.4, 0.001, 0.05, 0.0, 0.05),
           {"osc1Wave": "halfsine", "osc1Level": -4, "noiseLevel": -5, "noiseRouting": 0.4,
            "filterModel": "state", "filterCutoff": 4500, "filterReso": 0.2, "filterEnvAmount": 12,
            "drive": 6, "driveAutoMakeup": 1, "postEqEnable": 1, "postEqTilt": 2, "outputGain": -2},
           filter_env(0.001, 0.12, 0.0, 0.1), amp(0.001, 0.17, 0.0, 0.1), reverb(0.12, 0.35),
           mods(("velocity", "amp", 0.5), ("dcw env osc 1", "pitch", 0.12, "exp")),
           flagship=True, legacy_stereo=True),
    preset("hihat_white.xml",
           "Tight, bright hi-hat · white noise over two ring-modulated squares two octaves up, "
           "a very short decay, EQ tilted to the top",
           held_dcw(1, 1.0), held_dcw(2, 1.0),
           {"osc1Wave": "square", "osc2Wave": "square", "osc2Level": 0, "osc2Semitone": 6,
            "osc2Detune": 37, "mode": "ring", "octave": "+2",
            "noiseLevel": -3, "noiseRouting": 0.7,
            "filterModel": "state", "filterCutoff": 12000, "filterReso": 0.1,
            "postEqEnable": 1, "postEqTilt": 8, "outputGain": -10},
           amp(0.001, 0.055, 0.0, 0.04),
           mods(("velocity", "amp", 0.5)),
           legacy_stereo=True),
    preset("pitched_perc.xml",
           "Short, tuned percussion blip · sinepulse with a click of warp and a quick pitch drop, "
           "velocity on the warp",
           dcw(1, 0.5, 0.001, 0.06, 0.0, 0.05),
           {"osc1Wave": "sinepulse", "stereoWidth": 0, "filterCutoff": 5000, "outputGain": -5},
           amp(0.001, 0.32, 0.0, 0.15), reverb(0.1, 0.4),
           mods(("velocity", "amp", 0.5), ("dcw env osc 1", "pitch", 0.08, "exp"), ("velocity", "osc1 dcw", 0.3))),
    preset("tom_drop.xml",
           "Deep tom with a big pitch drop · low halfsine falling over a quarter second, a noise stick "
           "click, soft drive and room",
           dcw(1, 0.25, 0.001, 0.04, 0.0, 0.05), dcw(2, 0.0, 0.001, 0.25, 0.0, 0.1),
           {"osc1Wave": "halfsine", "noiseLevel": -30, "stereoWidth": 0,
            "filterCutoff": 3000, "drive": 5, "driveAutoMakeup": 1, "octave": "-1", "outputGain": -6},
           amp(0.001, 0.55, 0.0, 0.2), reverb(0.15, 0.5),
           mods(("velocity", "amp", 0.5), ("dcw env osc 2", "pitch", 0.3, "exp"),
                ("dcw env osc 1", "noise level", 0.5))),
]

FX = [
    preset("riser_tension.xml",
           "Tension riser that climbs and speeds up · saws and white noise rising in pitch and cutoff "
           "with a four-second filter envelope that also speeds up an LFO",
           dcw(1, 0.7, 3.0, 1.0, 1.0, 0.3), dcw(2, 0.7, 3.0, 1.0, 1.0, 0.3),
           {"osc2Level": -3, "osc2Detune": 15, "reeseSpread": 1, "stereoWidth": 0,
            "noiseLevel": -14, "noiseRouting": 0.3,
            "filterCutoff": 300, "filterReso": 0.35, "filterEnvAmount": 40, "outputGain": -10},
           filter_env(4.0, 1.0, 1.0, 1.0), amp(0.8, 1.0, 1.0, 1.5), lfo(2.0, 0.6, "tri"), reverb(0.3, 0.8),
           mods(("velocity", "amp", 0.3), ("filter env", "pitch", 0.25), ("filter env", "lfo1 rate", 0.4),
                ("lfo 1", "cutoff", 0.08))),
    preset("down_sweep.xml",
           "Falling down-sweep · resonant saw and noise diving in pitch and cutoff over several seconds, "
           "echo and plate",
           dcw(1, 0.9, 0.001, 3.5, 0.0, 0.5), held_dcw(2, 0.7),
           {"osc1Wave": "ressaw", "osc2Level": -5, "osc2Detune": -10, "reeseSpread": 0.8, "stereoWidth": 0.2,
            "noiseLevel": -18, "noiseColour": "pink", "noiseRouting": 0.2,
            "filterCutoff": 600, "filterReso": 0.4, "filterEnvAmount": 40, "outputGain": -10},
           filter_env(0.001, 3.5, 0.0, 1.0), amp(0.005, 4.0, 0.0, 1.5),
           delay(250, 0.45, 0.2, ping_pong=True), reverb(0.25, 0.75),
           mods(("velocity", "amp", 0.4), ("dcw env osc 1", "pitch", 0.4, "exp"))),
    preset("ringmod_clang.xml",
           "Harsh metallic clang · ring modulation of a square and a resonant trapezoid at an "
           "inharmonic ratio into the fold shaper",
           dcw(1, 0.7, 0.001, 0.4, 0.2, 0.3), held_dcw(2, 0.6),
           {"osc1Wave": "square", "osc2Wave": "restrapezoid", "osc2Level": 0, "osc2Semitone": 11,
            "osc2Fine": -27, "mode": "ring", "stereoWidth": 0,
            "driveMode": "fold", "drive": 4, "driveAutoMakeup": 1,
            "filterCutoff": 5000, "filterReso": 0.2, "outputGain": -6},
           amp(0.001, 0.9, 0.0, 0.5), reverb(0.2, 0.7),
           mods(("velocity", "amp", 0.45))),
    preset("bass_impact.xml",
           "Cinematic boom · sub and halfsine diving two octaves with a brown-noise blast, heavy soft "
           "drive and a long dark plate",
           dcw(1, 0.5, 0.001, 0.15, 0.0, 0.2), dcw(2, 0.0, 0.001, 0.6, 0.0, 0.3),
           {"osc1Wave": "halfsine", "noiseLevel": -12, "noiseColour": "brown",
            "filterCutoff": 1200, "filterEnvAmount": 24, "drive": 10, "driveAutoMakeup": 1,
            "octave": "-1", "outputGain": -7},
           filter_env(0.001, 0.4, 0.0, 0.3), sub(-3, "0"), amp(0.001, 3.0, 0.0, 2.0),
           reverb(0.3, 0.9, damping=0.6, predelay=20),
           mods(("velocity", "amp", 0.4), ("dcw env osc 2", "pitch", 0.5, "exp"),
                ("dcw env osc 1", "noise level", 0.4)),
           flagship=True, legacy_stereo=True),
    preset("wind_atmos.xml",
           "Howling wind · pink noise through a resonant state filter wandering on a slow LFO and smooth "
           "random, gusts in the level, plate",
           {"osc1Level": -60, "noiseLevel": 0, "noiseColour": "pink", "stereoMode": "wide", "stereoWidth": 1,
            "filterModel": "state", "filterCutoff": 900, "filterReso": 0.72, "outputGain": 0},
           amp(0.3, 1.0, 1.0, 2.5), lfo(0.09, 1.0), reverb(0.35, 0.85),
           mods(("velocity", "amp", 0.2), ("lfo 1", "cutoff", 0.25), ("smooth random", "cutoff", 0.15),
                ("smooth random", "noise level", 0.1)),
           display="wind atmosphere", legacy_stereo=True),
    preset("glitch_chaos.xml",
           "Chaotic glitch burst · fast sample-and-hold on pitch and warp, note-random cutoff, "
           "smooth-random feedback, fold drive and jittery crush",
           held_dcw(1, 0.7), held_dcw(2, 0.8),
           {"osc1Wave": "respulse", "osc2Wave": "pulse", "osc2Level": -4, "osc2Semitone": -5,
            "stereoWidth": 0.3, "feedbackAmount": 0.3, "feedbackTone": 4000,
            "driveMode": "fold", "drive": 5, "filterModel": "state", "filterCutoff": 2500, "filterReso": 0.45,
            "outputGain": -6},
           amp(0.001, 0.3, 0.7, 0.1), lfo(14.0, 1.0, "s&h"), crusher(6, 6000, 0.5, jitter=0.6),
           mods(("velocity", "amp", 0.4), ("lfo 1", "pitch", 0.1), ("lfo 1", "osc1 dcw", 0.5),
                ("note random", "cutoff", 0.3), ("smooth random", "feedback", 0.4))),
    preset("laser_zap.xml",
           "Retro laser zap · resonant saw falling three octaves in a seventh of a second with feedback "
           "and a short ping-pong echo",
           held_dcw(1, 1.0), dcw(2, 0.0, 0.001, 0.14, 0.0, 0.1),
           {"osc1Wave": "ressaw", "stereoWidth": 0, "feedbackAmount": 0.35, "feedbackTone": 6000,
            "filterCutoff": 9000, "octave": "+1", "outputGain": -5},
           amp(0.001, 0.3, 0.0, 0.1), delay(90, 0.5, 0.25, tone=8000, ping_pong=True),
           mods(("velocity", "amp", 0.4), ("dcw env osc 2", "pitch", 0.75, "exp"))),
    preset("whoosh_transition.xml",
           "Whooshing transition · white noise through a resonant ladder swept up and back down by its "
           "envelope, a deep flanger and plate",
           {"osc1Level": -60, "noiseLevel": 0, "stereoMode": "wide", "stereoWidth": 1,
            "filterCutoff": 500, "filterReso": 0.5, "filterEnvAmount": 45, "outputGain": -3},
           filter_env(0.5, 1.2, 0.0, 0.5), amp(0.35, 1.4, 0.0, 0.6), flanger(0.4, 0.8, 0.6, 0.25),
           reverb(0.3, 0.75),
           mods(("velocity", "amp", 0.3)),
           legacy_stereo=True),
]


def _category(cid, name, presets):
    return {"id": cid, "name": name, "presets": presets}


CATEGORIES = [
    _category("init", "INIT", INIT),
    _category("bass-reese", "BASS \u00b7 REESE", BASS_REESE),
    _category("bass-sub", "BASS \u00b7 SUB", BASS_SUB),
    _category("bass-mid", "BASS \u00b7 MID", BASS_MID),
    _category("bass-motion", "BASS \u00b7 MOTION", BASS_MOTION),
    _category("bass-resonant", "BASS \u00b7 RESONANT", BASS_RESONANT),
    _category("leads", "LEADS", LEADS),
    _category("plucks", "PLUCKS", PLUCKS),
    _category("textures", "TEXTURES \u00b7 PADS", TEXTURES),
    _category("percussion", "PERCUSSION", PERCUSSION),
    _category("fx", "FX", FX),
]
