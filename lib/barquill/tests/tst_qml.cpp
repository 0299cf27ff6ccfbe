int main()
{ }
