#define F0(x) (x*x)
#define F1(x) F0(F0(x))
#define F2(x) F1(F1(x))
#define F3(x) F2(F2(x))
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    fragColor = vec4(F3(fragCoord.x));
}
