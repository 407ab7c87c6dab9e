// Audio bars: 48 bars over the music's spectrum (iChannel0: audio, row 0), each as tall as its
// loudest bin, with the waveform (row 1) traced across the middle. Transparent between the bars,
// so the picture below shows through.
const float BARS = 48.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = fragCoord / iResolution.xy;
    float bar = floor(uv.x * BARS);
    float inBar = fract(uv.x * BARS);
    // Low frequencies get more bars: the bins are spread on a square law.
    float from = pow(bar / BARS, 2.0), to = pow((bar + 1.0) / BARS, 2.0);
    float level = 0.0;
    for (int i = 0; i < 8; ++i)
        level = max(level, texture(iChannel0, vec2(mix(from, to, (float(i) + 0.5) / 8.0), 0.25)).r);
    float lit = step(uv.y, level) * step(0.12, inBar) * step(inBar, 0.88);
    vec3 colour = mix(vec3(0.1, 0.9, 0.6), vec3(1.0, 0.2, 0.3), uv.y);
    float wave = texture(iChannel0, vec2(uv.x, 0.75)).r;
    float trace = 1.0 - smoothstep(0.0, 0.006, abs(uv.y - wave));
    fragColor = vec4(colour * lit + vec3(trace), max(lit, trace));
}
